// Shared helpers for tests that make pages: a fixed clock, temporary folders, whole-file reads.
#pragma once

#include "Quorvel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

// MakePage hands this function to the generator as its clock, which is why it takes no arguments.
// Two pages made at different times then carry the same stamp.
inline COleDateTime FixedMoment()
{
    return COleDateTime(2004, 3, 5, 14, 7, 9);
}

/// A generator with the given texts and the fixed moment 05.03.2004 14:07:09.
inline Quorvel MakePage(CString title, CString author, CString caption, CString scrollText, CString link,
    CString linkText, CString bkColor, CString textColor)
{
    return Quorvel(std::move(title), std::move(author), std::move(caption), std::move(scrollText), std::move(link),
        std::move(linkText), std::move(bkColor), std::move(textColor), &FixedMoment);
}

/// The banner block, exactly as a page holds it, around `scrollText`.
inline std::string ExpectedBanner(const std::string& scrollText)
{
    return "\n"
           "<!--The scrolling text definition:   -->\n"
           "<MARQUEE id=m1 direction=left BEHAVIOR=SCROLL SCROLLAMOUNT=2 SCROLLDELAY=5 \"width=\"95%\" height=25>\n"
           "<!--The scrolling text: -->\n"
           "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
        + scrollText
        + "</MARQUEE>\n"
          "\n"
          "\n"
          "<!--Here are Buttons to stop and restart the scrolling   -->\n"
          "<CENTER>\n"
          "<BUTTON onclick=\"m1.stop();\">Pause scrolling Text</BUTTON>\n"
          "<BUTTON onclick=\"m1.start();\">Continue scrolling</BUTTON>\n"
          "<hr>\n"
          "</CENTER>\n"
          "\n";
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps CR and LF as they lie on disk, which byte-exact comparisons need. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char buffer[1 << 16];
    // The last block falls short of the buffer and fails the stream though bytes arrived, so
    // gcount() decides too. For 70000 bytes the reads count 65536, 4464 and 0.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // The unnamed stream is closed at the end of the statement, so the bytes are in the file
    // before the caller goes on. Older content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // A folder is made only where none was, so a name taken by another run is tried again.
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            char name[32];
            // The mask keeps 48 bits, which are 12 hex digits: 13 characters of prefix, 12 digits
            // and the final zero make 26 of the 32.
            std::snprintf(name, sizeof name, "quorvel-test-%012llx",
                static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
            const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
            std::error_code error;
            // This returns false both for a folder that exists and for a failure, and either way
            // another name is tried.
            if (std::filesystem::create_directory(path, error)) {
                std::filesystem::permissions(path, std::filesystem::perms::owner_all, error);
                m_path = path;
                return;
            }
        }
        throw std::runtime_error("cannot make a temporary folder");
    }
    ~TempFolder()
    {
        // Errors go into a code because an exception must not leave a destructor.
        std::error_code ignored;
        // A test may have taken rights away from the folder, and without them its content could
        // not be removed.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};
