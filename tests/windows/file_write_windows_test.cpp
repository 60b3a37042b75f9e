// Safe writes and the shell open on Windows: the failures only Windows has, attributes, wide and
// long names, and nothing left behind. Run under Wine here; what Wine does not imitate is named
// where it matters.
#include "PageFixture.h"
#include "SafeFileWriter.h"
#include "ShellOpen.h"
#include "TestEnvironment.h"
#include "Utf8Path.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <windows.h>

namespace fs = std::filesystem;

namespace {

// Put into a file before a write is tried; reading it back afterwards shows that the file was
// neither replaced nor cut short.
constexpr const char* kOld = "the old file";

std::string Utf8(const fs::path& path)
{
    return Utf8FromPath(path);
}

// Two pages built here have to give the same bytes, since SmallPageBytes holds one of them against
// a file written by another.
Quorvel SmallPage()
{
    Quorvel page = MakePage("T", "A", "C", "", "L", "LT", "#C0C0C0", "#000000");
    page.AddHeadlineRow(2, "H1", "H2");
    page.AddCellRow("cell", "cell");
    return page;
}

// The expected file is the document followed by the footer, taken from a page built afresh and not
// from the one that was written.
std::string SmallPageBytes()
{
    Quorvel page = SmallPage();
    return std::string(page.GetDocument().View()) + std::string(page.GetFooter().View());
}

// Sorted, because directory_iterator promises no order and the listings are compared with ==.
// Hidden files are listed too, so a pending file left behind shows up as an extra name.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(Utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// For a path that does not exist Windows returns INVALID_FILE_ATTRIBUTES, which has the hidden bit
// set like the others; a test of a bit therefore needs a file known to be there.
DWORD AttributesOf(const fs::path& path)
{
    return GetFileAttributesW(path.c_str());
}

// A handle that shares nothing, as a program that has the file open exclusively holds it.
class ExclusiveHandle {
public:
    // The share mode 0 makes further opens for reading, writing or deleting fail with a sharing
    // violation while this object lives. The constructor does not report its own failure; the
    // caller asks IsOpen.
    explicit ExclusiveHandle(const fs::path& path)
        : m_handle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    { }
    ~ExclusiveHandle()
    {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE and not with null, so that is the
        // value to test before closing.
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    // A copy would close the same handle a second time.
    ExclusiveHandle(const ExclusiveHandle&) = delete;
    ExclusiveHandle& operator=(const ExclusiveHandle&) = delete;
    [[nodiscard]] bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

}  // namespace

TEST(WindowsWrite, FailuresKeepTheOldFileAndSayWhy)
{
    struct Case {
        const char* what;
        const char* name;  // written in the test's folder
        // Empty where nothing has to stand at the target beforehand; the loop tests it before
        // calling.
        std::function<void(const fs::path&)> prepare;
        std::errc expected;
        const char* advice;  // a part of the message that tells what to do
    } cases[] = {
        {"read-only attribute", "page.html",
            [](const fs::path& p) {
                // The content goes in first: once the read-only attribute is set, the file can no
                // longer be opened for writing.
                WriteFile(p, kOld);
                SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_READONLY);
            },
            std::errc::permission_denied, "read-only attribute"},
        {"reserved name", "CON", nullptr, std::errc::invalid_argument, "choose another name"},
        {"reserved name in lower case", "nul", nullptr, std::errc::invalid_argument, "choose another name"},
        {"reserved name with an extension", "aux.html", nullptr, std::errc::invalid_argument, "choose another name"},
        {"reserved port name", "COM1.txt", nullptr, std::errc::invalid_argument, "choose another name"},
        {"reserved printer name with blanks", "LPT9  .html", nullptr, std::errc::invalid_argument,
            "choose another name"},
        {"trailing dot", "page.html.", nullptr, std::errc::invalid_argument, "without one"},
        {"trailing space", "page.html ", nullptr, std::errc::invalid_argument, "without one"},
        {"a folder", "page.html", [](const fs::path& p) { fs::create_directory(p); }, std::errc::is_a_directory, ""},
        {"missing folder", "missing\\page.html", nullptr, std::errc::no_such_file_or_directory, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // A neighbour that the failing write has no business with; its name and content are
        // checked afterwards.
        WriteFile(folder / "other.txt", kOld);
        // The name is joined as a path, so "missing\\page.html" becomes a folder that does not
        // exist and a file in it.
        const fs::path target = folder.Path() / PathFromUtf8(c.name);
        if (c.prepare)
            c.prepare(target);
        // Listed after the preparation, so that a prepared file or folder belongs to the expected
        // state.
        const auto before = Entries(folder.Path());
        Quorvel page = SmallPage();
        EXPECT_FALSE(page.WriteToFile(Utf8(target)));
        const std::error_code error = page.GetLastWriteError();
        // Comparing with a std::errc goes through the error condition, so the code itself may come
        // from the system or from another category.
        EXPECT_TRUE(error == c.expected) << error.message();
        EXPECT_NE(error.message().find(c.advice), std::string::npos) << error.message();
        EXPECT_EQ(Entries(folder.Path()), before);
        EXPECT_EQ(ReadFile(folder / "other.txt"), kOld);
        // Testing prepare first keeps names such as CON from being looked up as files; the second
        // test leaves out the case whose target is a folder.
        if (c.prepare && fs::is_regular_file(target)) {
            // A read-only file resists plain deletion on Windows, so the attribute goes before the
            // folder is cleaned up.
            SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
            EXPECT_EQ(ReadFile(target), kOld);
        }
    }
}

TEST(WindowsWrite, FileOpenWithoutSharingIsKeptAndTheMessageSaysToCloseIt)
{
    TempFolder folder;
    const fs::path target = folder / "page.html";
    WriteFile(target, kOld);
    {
        // The inner block ends the exclusive hold before the file is read back, which the handle
        // would otherwise block.
        ExclusiveHandle other(target);
        // Without the hold the write could succeed, and the checks below would test nothing.
        ASSERT_TRUE(other.IsOpen());
        Quorvel page = SmallPage();
        EXPECT_FALSE(page.WriteToFile(Utf8(target)));
        const std::error_code error = page.GetLastWriteError();
        EXPECT_TRUE(error == std::errc::device_or_resource_busy) << error.message();
        EXPECT_NE(error.message().find("close the file in the program that has it open"), std::string::npos)
            << error.message();
    }
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});
}

TEST(WindowsWrite, SystemReasonsComeFromWindowsWithoutTheFullStop)
{
    TempFolder folder;
    Quorvel page = SmallPage();
    // A missing folder is an easy way to a failure that the system itself explains.
    EXPECT_FALSE(page.WriteToFile(Utf8(folder / "missing" / "page.html")));
    const std::string message = page.GetLastWriteError().message();
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find("Windows error"), std::string::npos) << message;
    // Windows message texts commonly end in a full stop and a line break; neither may reach the
    // caller, who puts the message into a sentence or line of his own.
    EXPECT_NE(message.back(), '.');
    EXPECT_EQ(message.find('\n'), std::string::npos);
}

TEST(WindowsWrite, ReplacementKeepsTheOldAttributesAndANewFileIsNotHidden)
{
    struct Case {
        const char* what;
        DWORD oldAttributes;  // 0: no old file
    } cases[] = {
        {"new file", 0},
        {"plain old file", FILE_ATTRIBUTE_ARCHIVE},
        {"hidden old file", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const fs::path target = folder / "page.html";
        if (c.oldAttributes != 0) {
            WriteFile(target, kOld);
            // SetFileAttributesW returns nonzero on success.
            ASSERT_NE(SetFileAttributesW(target.c_str(), c.oldAttributes), 0);
        }
        Quorvel page = SmallPage();
        ASSERT_TRUE(page.WriteToFile(Utf8(target))) << page.GetLastWriteError().message();
        EXPECT_EQ(ReadFile(target), SmallPageBytes());
        const DWORD attributes = AttributesOf(target);
        // The hidden bit alone is compared. With oldAttributes 0 the right side is 0, so a new
        // file must have lost the hidden attribute its pending form carries; with a hidden old
        // file the bit must be there after the replacement.
        EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, c.oldAttributes & FILE_ATTRIBUTE_HIDDEN);
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});
    }
}

TEST(WindowsWrite, WideAndLongNamesAreWritten)
{
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path&)> name;
    } cases[] = {
        {"letters beyond ASCII",
            [](const fs::path& f) {
                // The second name is split after \x9C because b and e are hexadecimal digits and
                // would be read as part of the escape.
                return f / PathFromUtf8("Zo\xC3\xAB")
                    / PathFromUtf8("\xC3\x9C"
                                   "berblick.html");
            }},
        {"a character beyond the BMP", [](const fs::path& f) { return f / PathFromUtf8("\xF0\x9F\x93\x84.html"); }},
        {"a path longer than MAX_PATH",
            [](const fs::path& f) {
                fs::path path = f;
                // Six folders of 50 letters with their separators add 6 * 51 = 306 characters,
                // past MAX_PATH (260), while a single name stays below the limit of 255.
                for (int level = 0; level < 6; ++level)
                    path /= std::string(50, static_cast<char>('a' + level));
                return path / "page.html";
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const fs::path target = c.name(folder.Path());
        // The folders are made the long way, which Windows takes beyond MAX_PATH.
        std::error_code made;
        // Windows takes a path with this prefix as it stands, so it has to be made absolute first.
        // Where the parent is the test folder itself, creating it again is no error.
        fs::create_directories(fs::path(L"\\\\?\\" + fs::absolute(target.parent_path()).wstring()), made);
        ASSERT_FALSE(made) << made.message();
        // The writer gets the path without the prefix: coping with its length is left to the
        // writer.
        SafeFileWriter file(Utf8(target));
        ASSERT_FALSE(file.GetError()) << file.GetError().message();
        ASSERT_TRUE(file.Write("page"));
        ASSERT_TRUE(file.Commit()) << file.GetError().message();
        // Reading back through the prefixed form keeps the check independent of how ReadFile
        // treats long paths.
        const fs::path longForm(L"\\\\?\\" + fs::absolute(target).wstring());
        EXPECT_EQ(ReadFile(longForm), "page");
        // The deep folders are deleted through the prefix too, as plain paths of that length can
        // be refused. The outcome is not checked.
        fs::remove_all(fs::path(L"\\\\?\\" + folder.Path().wstring()), made);
    }
}

TEST(WindowsWrite, PendingFileIsHiddenAndGoesAwayWhenAbandonedOrRemoved)
{
    struct Case {
        const char* what;
        bool removeWhileOpen;  // as the console control handler does
    } cases[] = {
        {"abandoned", false},
        {"removed while still open", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const fs::path target = folder / "page.html";
        WriteFile(target, kOld);
        {
            // The end of this block destroys the writer without a Commit, which is what abandons
            // the page.
            SafeFileWriter file(Utf8(target));
            ASSERT_TRUE(file.Write("new"));
            const auto entries = Entries(folder.Path());
            ASSERT_EQ(entries.size(), 2u);
            // Picked by name and not by position, so the test does not depend on how the pending
            // name sorts.
            const std::string hidden = entries[0] == "page.html" ? entries[1] : entries[0];
            EXPECT_TRUE(hidden.starts_with(".quorvel-")) << hidden;
            EXPECT_NE(AttributesOf(folder / hidden) & FILE_ATTRIBUTE_HIDDEN, 0u);
            if (c.removeWhileOpen) {
                // A static call that reaches the pending file without the writer object. The
                // writer still lives, so its Commit must fail and its destructor must cope with a
                // file already gone.
                SafeFileWriter::RemovePendingFiles();
                EXPECT_FALSE(file.Commit());
            }
        }
        EXPECT_EQ(ReadFile(target), kOld);
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});
    }
}

TEST(WindowsShellOpen, TheOpenerGetsTheAbsoluteWindowsPath)
{
    TempFolder folder;
    // The name has a letter beyond ASCII and a space. The recorder writes down its first argument
    // alone, so a path passed without quotes would be recorded cut off at the space.
    const fs::path page = folder.Path() / PathFromUtf8("Zo\xC3\xAB page.html");
    WriteFile(page, "page");
    const fs::path record = folder / "record.txt";
    SetEnvironment("QUORVEL_OPENER", QUORVEL_RECORDER);
    // The opener inherits this variable from the test's environment and learns from it where to
    // write, so it must be set before ShellOpen.
    SetEnvironment("QUORVEL_RECORD", Utf8(record).c_str());
    const std::error_code error = ShellOpen(Utf8(page));
    // A started process has its own copy of the environment, so the variables can go at once;
    // doing it before the assertion keeps them from later tests when that fails.
    UnsetEnvironment("QUORVEL_OPENER");
    UnsetEnvironment("QUORVEL_RECORD");
    ASSERT_FALSE(error) << error.message();
    // The opener is not waited for: its record is awaited here, for a bounded time.
    for (int wait = 0; wait < 300 && !fs::exists(record); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A file that exists may not be readable yet, so reading is tried up to 50 times at 100 ms, 5
    // seconds, after the wait of up to 30 seconds above.
    std::string recorded;
    for (int wait = 0; wait < 50 && (recorded = ReadFile(record)).empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(recorded, Utf8(fs::absolute(page)));
    EXPECT_NE(recorded.find('\\'), std::string::npos);
}

TEST(WindowsShellOpen, AMissingOpenerIsAnError)
{
    SetEnvironment("QUORVEL_OPENER", "C:\\no such folder\\opener.exe");
    const std::error_code error = ShellOpen("page.html");
    UnsetEnvironment("QUORVEL_OPENER");
    // Here the folder is missing, not just the file. Windows has separate codes for the two, and
    // the generic condition covers both.
    EXPECT_TRUE(error == std::errc::no_such_file_or_directory) << error.message();
}
