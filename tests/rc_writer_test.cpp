// The tool that writes the Windows resource script and icon file from the resource data: its
// quoting, its reading of the icon images and the icon file it makes. The script's compiled result
// is compared with the data under Wine (tests/win32/resources_test.cpp).
#include "DemoResources.h"
#include "IconFile.h"
#include "ResourceScript.h"
#include "XpmImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Hand-made text and small images go through QuotedScriptText, ResourceScript, ParseXpm and
// IconFileBytes, and the results are compared with strings and bytes worked out beforehand. The
// icon file test first parses its picture, then reads the bytes made from it through Word and
// Dword at offsets taken from the file's own directory. The tests share no state and can run in
// any order. ReadFile gives an empty string for a file that cannot be opened, so a lost image
// shows up as a parse error.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Puts the low byte first: 28 01 reads as 0x0128. The casts keep a byte of 0x80 or more from being
// sign-extended over the other one. The caller must keep both bytes inside the string, as the
// index is not checked.
unsigned Word(const std::string& bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// Low word first, so 28 00 01 00 gives 0x00010028.
std::uint32_t Dword(const std::string& bytes, std::size_t at)
{
    return Word(bytes, at) | static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16;
}

TEST(ResourceScriptText, IsQuotedAsTheResourceCompilerReadsIt)
{
    struct Case {
        std::string text;
        std::string quoted;
    };
    // A quote is doubled, while a backslash, line break and tab take a backslash escape and the
    // bell a three-digit octal one. Letters outside ASCII pass through unchanged.
    const Case cases[] = {
        {"&About Quorvel...", "\"&About Quorvel...\""},
        {"", "\"\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"C:\\Users", "\"C:\\\\Users\""},
        {"one\ntwo\tthree", "\"one\\ntwo\\tthree\""},
        {std::string("bell\x07", 5), "\"bell\\007\""},
        {"Zoë Überblick", "\"Zoë Überblick\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuotedScriptText(c.text), c.quoted);
    }
}

TEST(ResourceScriptText, HoldsEveryControlOfTheDataInOrder)
{
    ResourceFiles files;
    files.iconFile = [](int id) { return "icon-" + std::to_string(id) + ".ico"; };
    const std::string script = ResourceScript(DemoResources(), files);
    for (const DialogResource& dialog : DemoResources().dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(dialog.id));
        // The spaces around the keyword matter: " DIALOG " cannot match inside " DIALOGEX ", so a
        // dialog written in the wrong form is not found.
        std::size_t at = script.find(std::to_string(dialog.id) + (dialog.dialog.extended ? " DIALOGEX " : " DIALOG "));
        ASSERT_NE(at, std::string::npos);
        for (const ControlTemplate& control : dialog.dialog.controls) {
            // A nonzero ordinal stands in the script as a bare number, in place of quoted text.
            const std::string text
                = control.text.ordinal ? std::to_string(control.text.ordinal) : QuotedScriptText(control.text.text);
            // Each search starts where the last control was found, so a control written ahead of
            // its predecessor is missed. That is how the order is checked.
            at = script.find("CONTROL " + text + ", " + std::to_string(control.id) + ", ", at);
            ASSERT_NE(at, std::string::npos) << "no control " << text << " after the ones before it";
        }
    }
    EXPECT_NE(script.find("128 ICON \"icon-128.ico\""), std::string::npos);
    EXPECT_NE(script.find("101, \"&About Quorvel...\""), std::string::npos);
}

TEST(XpmImage, ReadsTheIconImagesInTheStandardColours)
{
    struct Case {
        const char* file;
        int size;
    };
    for (const Case c : {Case{"quorvel-32.xpm", 32}, Case{"quorvel-16.xpm", 16}}) {
        SCOPED_TRACE(c.file);
        std::string error;
        const XpmImage image = ParseXpm(ReadFile(std::string(QUORVEL_DEMO_RES_DIR) + "/" + c.file), error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(image.width, c.size);
        EXPECT_EQ(image.height, c.size);
        // One entry a pixel: 1024 for the 32-pixel image, 256 for the other.
        EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(c.size * c.size));
    }
}

TEST(XpmImage, RefusesWhatItCannotKeepExactly)
{
    struct Case {
        const char* what;
        const char* text;
    };
    // The first string gives width, height, number of colours and characters a pixel. "2 1 1 1"
    // therefore promises one colour and one row of two characters, which the row "." does not
    // fill.
    const Case cases[] = {
        {"a colour outside the 16", "\"2 1 2 1\", \". c #000000\", \"x c #123456\", \".x\""},
        {"a row too short", "\"2 1 1 1\", \". c #000000\", \".\""},
        {"an undefined colour", "\"2 1 1 1\", \". c #000000\", \".y\""},
        {"too few rows", "\"2 2 1 1\", \". c #000000\", \"..\""},
        {"no header", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const XpmImage image = ParseXpm(c.text, error);
        EXPECT_NE(error, "");
        // A refused image comes back with no width, not as the part read before the error.
        EXPECT_EQ(image.width, 0);
    }
}

TEST(IconFile, HoldsEachImageWithItsColoursAndMask)
{
    std::string error;
    // 3 x 2: black, white, transparent over blue, transparent, yellow.
    const XpmImage valid = ParseXpm("\"3 2 5 1\", \". c #000000\", \"W c #FFFFFF\", \"  c None\", \"b c #0000FF\", \"y "
                                    "c #FFFF00\", \".W \", \"b y\"",
        error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(valid.width, 3);
    // The same image twice makes both data blocks equally long, so one size serves for the offset
    // checks below.
    const XpmImage images[] = {valid, valid};
    const std::string bytes = IconFileBytes(images);

    EXPECT_EQ(Word(bytes, 0), 0u);
    EXPECT_EQ(Word(bytes, 2), 1u);  // an icon
    EXPECT_EQ(Word(bytes, 4), 2u);  // two images
    // A 6-byte header comes first, then a 16-byte entry for each image, with the data size at byte
    // 8 of the entry and the data offset at byte 12.
    const std::uint32_t size = Dword(bytes, 6 + 8);
    const std::uint32_t first = Dword(bytes, 6 + 12);
    // The two entries end at 6 + 32 = 38, where the first image starts. The second follows without
    // a gap, and nothing comes after it.
    EXPECT_EQ(first, 6u + 2 * 16);
    EXPECT_EQ(Dword(bytes, 6 + 16 + 12), first + size);
    EXPECT_EQ(bytes.size(), first + 2 * size);

    // Header, 16 colours, colour rows (4 bytes each), mask rows (4 bytes each), bottom row first.
    EXPECT_EQ(Dword(bytes, first + 4), 3u);
    // Colour rows and mask rows are counted together: 2 + 2.
    EXPECT_EQ(Dword(bytes, first + 8), 4u);  // twice the height
    EXPECT_EQ(Word(bytes, first + 14), 4u);  // bits a pixel
    const std::size_t colours = first + 40 + 16 * 4;
    // The bottom row "b y" is blue, transparent, yellow: the half-bytes C, 0, B and a filler 0,
    // left pixel in the high half. Its 12 bits are padded to 4 bytes, so the top row starts at
    // colours + 4.
    EXPECT_EQ(static_cast<unsigned char>(bytes[colours]), 0xC0);      // blue (12), transparent as 0
    EXPECT_EQ(static_cast<unsigned char>(bytes[colours + 1]), 0xB0);  // yellow (11)
    EXPECT_EQ(static_cast<unsigned char>(bytes[colours + 4]), 0x0F);  // black, white
    const std::size_t mask = colours + 8;
    // A set mask bit means transparent, and the highest bit is the leftmost pixel: 0x80 is x = 0,
    // 0x40 is x = 1, 0x20 is x = 2.
    EXPECT_EQ(static_cast<unsigned char>(bytes[mask]), 0x40);      // the middle of the bottom row
    EXPECT_EQ(static_cast<unsigned char>(bytes[mask + 4]), 0x20);  // the right of the top row
}

}  // namespace
