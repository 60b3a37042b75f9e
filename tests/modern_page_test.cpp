/*
 * Checks the modern page from its smallest parts up: digests, the judging and cleaning of text,
 * the fields and rows of the data block, and then whole pages that QuorvelWriter writes to a
 * temporary file and the tests read back. Where two routes lead to the same output, one serves as
 * the reference for the other: PutFieldInline is held to PutField, PutPlainRow to split and
 * separately written fields, PutPlainRows to repeated PutPlainRow calls, and AddDelimitedRows to
 * AddCellRow. The page helpers set the style before Open, add the header row before other rows and
 * Commit before reading. Random input comes from fixed seeds, so a failing case comes back on the
 * next run.
 */
#include "DataBlock.h"
#include "DelimitedLines.h"
#include "ModernAssets.h"
#include "ModernTemplates.h"
#include "ModernText.h"
#include "PageFixture.h"
#include "QuorvelWriter.h"
#include "Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The high half of each byte comes first, so 0xBA gives "ba". The bytes are unsigned, which keeps
// both indexes within 0 to 15.
std::string Hex(const std::array<unsigned char, 32>& digest)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : digest) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    return text;
}

// The lengths are chosen for the padding, which adds one byte and an 8-byte length to the input.
// At 56 bytes that makes 65, one more than a 64-byte block holds. A million bytes are exactly
// 15625 blocks, so there the padding fills a block of its own.
TEST(Sha256, KnownDigestsAcrossBlockEdges)
{
    struct Case {
        std::string input;
        std::string hex;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters, or a failure in the last case would print a million of them.
        SCOPED_TRACE(c.input.substr(0, 60));
        EXPECT_EQ(Hex(sha256::Digest(c.input)), c.hex);
    }
    // The same digest as for "abc" above, in its other notation: the bytes BA 78 16 give "ungW".
    // As 32 bytes leave two over after ten groups of three, the text ends in one equals sign.
    EXPECT_EQ(sha256::Base64Digest("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

TEST(ModernText, NumbersInTheirNotations)
{
    struct Case {
        std::string text;
        bool number;
    };
    // Commas count only as separators of three-digit groups, so 1,234,567.89 passes while 1,23 and
    // 12,3456 do not. A point needs a digit on at least one side, an exponent needs digits before
    // and after its letter, and blanks may stand around the number but not inside it. Empty and
    // blank texts are no numbers.
    const Case cases[] = {{"42", true}, {"-3.5", true}, {"+7", true}, {"1,234,567.89", true}, {".5", true},
        {"5.", true}, {"6.02e23", true}, {"1E-5", true}, {"12%", true}, {"  8  ", true}, {"0", true}, {"", false},
        {" ", false}, {"-", false}, {".", false}, {"1,23", false}, {"12,3456", false}, {"1.2.3", false}, {"e5", false},
        {"1e", false}, {"Row 1", false}, {"0x1F", false}, {"1 234", false}, {"1,5", false}, {"--1", false},
        {"%", false}, {"NaN", false}, {"Infinity", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(modern_text::IsNumber(c.text), c.number);
    }
}

TEST(ModernText, OnlyHttpMailtoAndRelativeLinksAreSafe)
{
    struct Case {
        std::string url;
        bool safe;
    };
    // A colon after a slash starts no scheme, so a/b:c passes as relative. References must not
    // hide a scheme either: &#58; is a colon and &#9; a tab, and the links spelled with them are
    // refused like the plain ones. A blank in front or a tab within the scheme does not help a
    // link through.
    const Case cases[] = {{"https://example.org/", true}, {"HTTP://example.org", true}, {"mailto:a@b.example", true},
        {"page-2.html", true}, {"/root", true}, {"?q=1", true}, {"#top", true}, {"a/b:c", true},
        {"https://example.org/?a=1&amp;b=2", true}, {"javascript:alert(1)", false}, {"JavaScript:alert(1)", false},
        {" javascript:alert(1)", false}, {"java\tscript:alert(1)", false}, {"java&#9;script:x", false},
        {"javascript&#58;x", false}, {"javascript&colon;x", false}, {"data:text/html,x", false}, {"vbscript:x", false},
        {"file:///etc/passwd", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(modern_text::IsSafeLink(c.url), c.safe);
    }
}

TEST(ModernText, WhatAPageCannotHoldBecomesReplacementCharacters)
{
    struct Case {
        std::string text;
        std::string put;
    };
    // One replacement character stands for a whole bad unit, not for each byte: the two bytes C2
    // 85 form one control character, and E2 82 is one sequence cut short. Tab, LF, CR and markup
    // pass unchanged. The text with a NUL needs its length given, since the literal would
    // otherwise end there, and the split literals keep a following "e" from being read as another
    // hex digit.
    const Case cases[] = {{"plain text, long enough for words", "plain text, long enough for words"},
        {"tab\tline\ncr\r", "tab\tline\ncr\r"}, {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
        {"del\x7F", "del\xEF\xBF\xBD"}, {"\xC2\x85", "\xEF\xBF\xBD"}, {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD"}, {"\xEF\xBF\xBE", "\xEF\xBF\xBD"},
        {"z\xC3\xAB"
         "e \xE2\x82\xAC",
            "z\xC3\xAB"
            "e \xE2\x82\xAC"},
        {"<b>markup</b>", "<b>markup</b>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        modern_text::AppendText(out, c.text);
        EXPECT_EQ(out, c.put);
    }
}

// Gives PutField the room it may need, kGrowth bytes for each byte of the cell and 4 more, and
// then cuts the string at the end pointer it returns. The caller passes in the needs so that it
// can look at them afterwards.
std::string Field(std::string_view cell, data_block::Needs& needs)
{
    std::string out(data_block::kGrowth * cell.size() + 4, '\0');
    out.resize(static_cast<std::size_t>(data_block::PutField(out.data(), cell, needs) - out.data()));
    return out;
}

TEST(DataBlock, FieldsAreTheShownTextEscapedForTheBlock)
{
    struct Case {
        std::string cell;
        std::string field;
        bool escapes;
        bool links;
    };
    // In a field \a stands for an ampersand, \l for a left angle bracket, and \| parts the shown
    // text from the address of its link. References are resolved first, so &lt; becomes a
    // character and is then written as \l, while real tags are dropped and a line break tag
    // becomes \n. The separator \| sets links but not escapes, as the mailto case shows. A link
    // with a refused scheme leaves just its text.
    const Case cases[] = {
        {"Row 12", "Row 12", false, false},
        {"a &amp; b &lt;c&gt; &quot;d&quot; &#233; &#x20AC;", "a \\a b \\lc> \"d\" \xC3\xA9 \xE2\x82\xAC", true, false},
        {"&lt;/template&gt;&lt;script&gt;x()&lt;/script&gt;", "\\l/template>\\lscript>x()\\l/script>", true, false},
        {"<b>bold</b> and <i title=\"a>b\">it</i>", "bold and it", false, false},
        {"<!-- gone -->kept", "kept", false, false},
        {"line<br>break<BR/>and<br />more", "line\\nbreak\\nand\\nmore", true, false},
        {"<bread>x", "x", false, false},
        {"a < b", "a \\l b", true, false},
        {"back\\slash\ttab\nline\rcr", "back\\\\slash\\ttab\\nline\\rcr", true, false},
        {"&unknown; & lone", "\\aunknown; \\a lone", true, false},
        {"&#0; &#xD800; &#1;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD", false, false},
        {"\xE2\x80\xA8 and \xE2\x80\xA9", "\xE2\x80\xA8 and \xE2\x80\xA9", false, false},
        {"<a href=\"mailto:%20a@b.example\">a@b.example</a>", "a@b.example\\|mailto:%20a@b.example", false, true},
        {"<a href=\"https://x.example/?a=1&amp;b=2\">x</a>", "x\\|https://x.example/?a=1\\ab=2", true, true},
        {"<a href=\"javascript:alert(1)\">click</a>", "click", false, false},
        {"<a href='j&#97;vascript:x'>click</a>", "click", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        data_block::Needs needs;
        const std::string field = Field(c.cell, needs);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(needs.escapes, c.escapes);
        EXPECT_EQ(needs.links, c.links);
        // A raw tab would part one field into two and a raw LF would end the row early. A raw left
        // angle bracket could begin a tag, such as the one closing the template, and an ampersand
        // could begin a reference that the browser resolves.
        EXPECT_EQ(field.find('<'), std::string::npos);
        EXPECT_EQ(field.find('&'), std::string::npos);
        EXPECT_EQ(field.find('\t'), std::string::npos);
        EXPECT_EQ(field.find('\n'), std::string::npos);
    }
}

TEST(DataBlock, TheInlineFieldIsTheFieldForEveryCell)
{
    // Cells of every length around the inline path's 8 to 16 bytes, each byte that path must
    // hand on at every place in them, and whole hostile cells.
    const std::string hand[] = {std::string(1, '\0'), "\x1F", "\x7F", "\x80", "\xC3\xA9", "\xE2\x80\xA8", "\xFF", "\\",
        "&", "<", "\t", "\n", "\r", "&amp;", "<br>", "~", " "};
    std::vector<std::string> cells = {"", "Row 1", "Row 1234", "Row 123456", "Row 123456789012", "Row 1234567890123",
        "</template><script>alert(1)</script>", "<a href=\"https://x.example/\">x</a>",
        "<a href=\"javascript:x\">j</a>", "\xED\xA0\x80 surrogate", "\xEF\xBF\xBE nonchar"};
    // The 17 odd pieces at each place of the lengths 1 to 18 make 2907 cells. A piece replaces one
    // byte, so longer ones stretch the cell: length 18 with &amp; in it gives 22 bytes.
    for (std::size_t length = 1; length <= 18; ++length)
        for (const std::string& odd : hand)
            for (std::size_t at = 0; at < length; ++at) {
                std::string cell(length, 'x');
                cell.replace(at, 1, odd);
                cells.push_back(cell);
            }
    for (const std::string& cell : cells) {
        SCOPED_TRACE(testing::PrintToString(cell));
        data_block::Needs fieldNeeds;
        data_block::Needs inlineNeeds;
        const std::string field = Field(cell, fieldNeeds);
        std::string out(data_block::kGrowth * cell.size() + 4, '\0');
        // The inline path gets just the room that Field gives PutField, so it has to keep to the
        // same limit on growth.
        out.resize(static_cast<std::size_t>(data_block::PutFieldInline(out.data(), cell, inlineNeeds) - out.data()));
        EXPECT_EQ(out, field);
        EXPECT_EQ(inlineNeeds.escapes, fieldNeeds.escapes);
        EXPECT_EQ(inlineNeeds.links, fieldNeeds.links);
    }
}

// The pieces that tricky lines are made of: every kind of byte the block writes otherwise, the
// delimiters, references, tags, links and non-ASCII text.
const std::string kLinePieces[] = {"Row 1", "x", "", ",", ",", ";", "\t", "\\", "&", "&amp;", "<", "<b>", "<br>", ">",
    "\"", "'", "~", " ", "12", "-3.5", "1e5", std::string(1, '\0'), "\x1F", "\x7F", "\x80", "\xC3\xA9", "\xE2\x80\xA8",
    "\xFF", "\r", "<a href=\"https://x.example/\">x</a>", "<a@b.example>", "aaaaaaaaaaaaaaaaaaa"};

// A line of `pieces` random pieces, without its LF.
std::string TrickyLine(std::mt19937& random, std::size_t pieces)
{
    std::string line;
    // The engine's own values are taken modulo the count because the standard fixes them for a
    // given seed. What std::uniform_int_distribution makes of them may differ between libraries,
    // and the lines with it.
    for (std::size_t i = 0; i < pieces; ++i)
        line += kLinePieces[random() % std::size(kLinePieces)];
    return line;
}

bool IsPlainForTheBlock(std::string_view cell)
{
    // This holds whether char is signed or not: a byte from 0x80 up is either negative and fails
    // the lower bound, or above 0x7E and fails the upper one. An empty cell is plain.
    return std::all_of(
        cell.begin(), cell.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '\\' && c != '&' && c != '<'; });
}

TEST(DataBlock, APlainRowIsItsFieldsAsTheyAre)
{
    std::mt19937 random(18);
    std::vector<std::string> lines = {"", ",", "a", "abcdefg", "abcdefgh", "abcdefghi", ",,,,,,,,",
        std::string(300, ','), std::string(300, 'x'), std::string(5000, 'y') + "," + std::string(3000, 'z')};
    for (int i = 0; i < 20000; ++i)
        lines.push_back(TrickyLine(random, random() % 12));
    // The letter a is a delimiter too, though it also stands inside words and tags of the pieces.
    // A tab parts cells only when it is the delimiter; otherwise it makes its cell not plain.
    for (const char delimiter : {',', ';', '\t', 'a'})
        for (const std::string& line : lines) {
            SCOPED_TRACE(testing::PrintToString(line) + " split by " + testing::PrintToString(delimiter));
            std::vector<std::string_view> cells;
            delimited_lines::Split(line, delimiter, cells);
            const bool plain = std::all_of(cells.begin(), cells.end(), IsPlainForTheBlock);
            std::string expected;
            // Whatever the delimiter was, the block's row has tabs between its fields and an LF at
            // its end: "Row 1,x" split by commas has to become "Row 1", a tab, "x" and the LF.
            for (std::size_t i = 0; i < cells.size(); ++i) {
                data_block::Needs needs;
                expected += (i == 0 ? "" : "\t") + Field(cells[i], needs);
            }
            expected += '\n';
            // Text after the line is not read, and a line with no LF is no row.
            const std::string lines2 = line + "\n" + TrickyLine(random, 3) + "\n";
            // The row is taken only with exactly the number of fields it has. A line of one cell
            // is thus also tried with 0 and with 2, and both must give null.
            for (const std::size_t fields : {cells.size(), cells.size() + 1, cells.size() - 1}) {
                // No room for growth is given, as a plain row comes out as long as it went in:
                // each delimiter turns into one tab and the rest is copied.
                std::string out(lines2.size(), '\0');
                std::size_t lineBytes = 0;
                const char* const end = data_block::PutPlainRow(out.data(), lines2, delimiter, fields, lineBytes);
                if (!plain || fields != cells.size()) {
                    EXPECT_EQ(end, nullptr) << fields << " fields";
                    continue;
                }
                ASSERT_NE(end, nullptr);
                // The count takes in the LF, so "a,b" gives 4 and a caller can step by it straight
                // to the next line.
                EXPECT_EQ(lineBytes, line.size() + 1);
                EXPECT_EQ(std::string(static_cast<const char*>(out.data()), end), expected);
            }
            std::string out(line.size() + 1, '\0');
            std::size_t lineBytes = 0;
            EXPECT_EQ(data_block::PutPlainRow(out.data(), line, delimiter, cells.size(), lineBytes), nullptr);
        }
}

// A modern page of `rows` rows (each a list of cells) under `titles`, with the texts given.
std::string ModernPage(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows,
    const std::string& link = "https://example.org/", const std::string& banner = "")
{
    QuorvelWriter page(
        "Title", "Author", "Caption", CString(banner), CString(link), "Home", "#C0C0C0", "#000000", &FixedMoment);
    // The style has to be set before the head is written, since a later change no longer reaches
    // the page.
    page.SetStyle(PageStyle::Modern);
    page.SetMailLinks(false);  // cells in angle brackets are markup here, as the tests give them
    TempFolder folder;
    const std::string file = (folder / "page.html").string();
    EXPECT_TRUE(page.Open(file));
    const std::vector<std::string_view> titleViews(titles.begin(), titles.end());
    page.AddHeadlineRow(static_cast<int>(titles.size()), titleViews);
    for (const auto& row : rows) {
        const std::vector<std::string_view> cells(row.begin(), row.end());
        page.AddCellRow(cells);
    }
    EXPECT_TRUE(page.Commit());
    return ReadFile(file);
}

// Takes the first `open` and the first `close` after it. A missing `open` gives an empty text,
// which a caller cannot tell from an empty element. With a missing `close` the count is so large
// that substr gives all the rest of the page.
std::string Between(const std::string& page, const std::string& open, const std::string& close)
{
    const std::size_t start = page.find(open);
    if (start == std::string::npos)
        return {};
    const std::size_t end = page.find(close, start + open.size());
    return page.substr(start + open.size(), end - start - open.size());
}

TEST(ModernPage, IsHtml5InUtf8WithItsOwnStyleAndScriptByHash)
{
    const std::string page = ModernPage({"Name", "Amount"}, {{"Zo\xC3\xAB", "1,234.5"}, {"<b>x</b>", ""}});
    // Searching backwards from place 0 can match only at the very start, so this asks whether the
    // page begins with the text.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
    EXPECT_NE(page.find("<td dir=\"auto\">Zo\xC3\xAB</td>"), std::string::npos) << "UTF-8 as it is";
    EXPECT_NE(page.find("<td dir=\"auto\"><b>x</b></td>"), std::string::npos) << "markup as given";
    EXPECT_NE(page.find("<th scope=\"col\" dir=\"auto\">Amount</th>"), std::string::npos);
    EXPECT_NE(page.find("<caption id=\"quorvel-caption\"><h1>Caption</h1></caption>"), std::string::npos);
    EXPECT_NE(page.find("<p><a href=\"https://example.org/\">Home</a></p>"), std::string::npos);
    EXPECT_NE(page.find("Page generated by Quorvel &copy; 2004<br>05.03.2004 14:07:09"), std::string::npos);

    // A browser hashes the exact text between the tags, so the hashes in the policy are compared
    // with digests of what the page really holds. The style goes on after kStyleSheet with the
    // colours of this page, and a digest of the constant alone would not match it.
    const std::string style = Between(page, "<style>", "</style>");
    const std::string script = Between(page, "<script>", "</script>");
    EXPECT_EQ(script, modern_assets::kScript);
    EXPECT_EQ(style.rfind(modern_assets::kStyleSheet, 0), 0u);
    EXPECT_NE(style.find("--quorvel-bg:#C0C0C0;--quorvel-fg:#000000;"), std::string::npos);
    const std::string policy = Between(page, "http-equiv=\"Content-Security-Policy\" content=\"", "\"");
    EXPECT_NE(policy.find("style-src 'sha256-" + sha256::Base64Digest(style) + "'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src 'sha256-" + sha256::Base64Digest(script) + "'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
    // One script element runs; the checker of pages hashes those of one line as browsers do.
    EXPECT_EQ(script.find('\n'), std::string::npos);
    EXPECT_EQ(style.find('\n'), std::string::npos);
}

TEST(ModernPage, ColumnsAreNumericOnlyWhenEveryNonBlankCellIsANumber)
{
    // Blank cells are passed over, so the first column is numeric by 1 and 3,000. The second is
    // not because of its x. The third has only blank cells and is not numeric either: a column
    // needs at least one number.
    const std::string page
        = ModernPage({"a", "b", "c", "d"}, {{"1", "x", "", "1e3"}, {"", "2", "", "-4%"}, {"3,000", "3", " ", "+.5"}});
    EXPECT_NE(page.find("\"numeric\":[1,0,0,1]"), std::string::npos) << Between(page, "<template id", "</template>");
}

TEST(ModernPage, LargeTablesKeepTheirFirstRowsAsTableRowsAndTheRestAsData)
{
    std::vector<std::vector<std::string>> rows;
    // Three rows more than the table shows. If the table held 1000, rows 1001 and 1002 would be
    // ordinary ones in the data block and row 1003 the hostile one set below.
    const std::size_t count = modern_templates::kTableRows + 3;
    for (std::size_t i = 1; i <= count; ++i)
        rows.push_back({"Row " + std::to_string(i), std::to_string(i)});
    rows.back() = {"</template><script>alert(1)</script>", "<a href=\"javascript:x\">j</a>"};
    const std::string page = ModernPage({"Name", "Number"}, rows);
    const std::string last = "<tr><td dir=\"auto\">Row " + std::to_string(modern_templates::kTableRows) + "</td>";
    EXPECT_NE(page.find(last), std::string::npos);
    // Between stops at the first closing tag. Had the last row's own closing tag been written raw,
    // the block would end there and the comparison would fail.
    const std::string block = Between(page, "<template class=\"quorvel-rows\">", "</template>");
    const std::string first = std::to_string(modern_templates::kTableRows + 1);
    EXPECT_EQ(block,
        "Row " + first + "\t" + first + "\nRow " + std::to_string(count - 1) + "\t" + std::to_string(count - 1)
            + "\nalert(1)\tj\n")
        << "markup is left out, a link to a script is its text";
    EXPECT_NE(page.find("The table shows its first " + std::to_string(modern_templates::kTableRows) + " of "
                  + std::to_string(count) + " rows."),
        std::string::npos);
    EXPECT_NE(page.find("{\"rows\":" + std::to_string(count)), std::string::npos);
    EXPECT_NE(page.find("\"numeric\":[0,0]"), std::string::npos) << "the last row's link is text";
    EXPECT_EQ(std::count(page.begin(), page.end(), '\0'), 0);
}

TEST(ModernPage, EveryKindOfTableIsAWholePage)
{
    struct Case {
        const char* name;
        std::vector<std::string> titles;
        std::vector<std::vector<std::string>> rows;
        std::string link;
        std::string banner;
        // These texts have to be in the page, and those in `lacks` must not be, which is how a
        // dropped row or link is seen.
        std::vector<std::string> holds;
        std::vector<std::string> lacks;
    };
    // With no columns the given row is dropped whole. An empty link and one with a refused scheme
    // both leave the link's text without an anchor. The NUL and the FF byte each become one
    // replacement character, in a cell as in a title.
    const Case cases[] = {
        {"no columns", {}, {{"ignored"}}, "", "", {"<table id=\"quorvel-table\">\n<caption"}, {"<thead>", "ignored"}},
        {"header only", {"Only"}, {}, "", "", {"<tbody>\n</tbody>", "\"rows\":0"},
            {"<footer class=\"quorvel-footer\">\n<p><a"}},
        {"unsafe link", {"a"}, {{"1"}}, "javascript:alert(1)", "", {"<p>Home</p>"}, {"href=\"javascript"}},
        {"banner", {"a"}, {{"1"}}, "", "News <b>today</b>",
            {"<p class=\"quorvel-banner-text\" dir=\"auto\">News <b>today</b></p>", "aria-pressed=\"false\""}, {}},
        {"bad text", {"t\xFF"}, {{std::string("a\0b", 3)}}, "", "",
            {"t\xEF\xBF\xBD",
                "a\xEF\xBF\xBD"
                "b"},
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = ModernPage(c.titles, c.rows, c.link, c.banner);
        EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
        // Checked for each kind, so a table without rows or columns still has to be followed by
        // everything up to the last closing tag.
        EXPECT_TRUE(page.ends_with("</script>\n</body>\n</html>\n"));
        for (const std::string& text : c.holds)
            EXPECT_NE(page.find(text), std::string::npos) << text;
        for (const std::string& text : c.lacks)
            EXPECT_EQ(page.find(text), std::string::npos) << text;
    }
}

TEST(ModernPage, CellsOfAMegabyteStreamThroughWhole)
{
    // Two runs of 1048576 bytes, a two-byte character and a five-byte reference make a cell of
    // 2097159 bytes.
    const std::string big = std::string(1 << 20, 'x') + "\xC3\xAB" + std::string(1 << 20, 'y') + "&amp;";
    std::vector<std::vector<std::string>> rows(modern_templates::kTableRows, {"small"});
    // This row comes right after the kTableRows that the table shows, so it alone goes to the data
    // block, while the first row takes the same cell through the table. The reference stays as
    // given in the table and becomes \a in the block.
    rows.push_back({big});
    rows.front() = {big};
    const std::string page = ModernPage({"Text"}, rows);
    EXPECT_NE(page.find("<td dir=\"auto\">" + big + "</td>"), std::string::npos);
    const std::string block = Between(page, "<template class=\"quorvel-rows\">", "</template>");
    EXPECT_EQ(block, std::string(1 << 20, 'x') + "\xC3\xAB" + std::string(1 << 20, 'y') + "\\a\n");
}

TEST(DataBlock, PlainRowsAreEachPlainRowInTurn)
{
    std::mt19937 random(1878);
    for (int i = 0; i < 4000; ++i) {
        // Mostly plain rows of three fields, some of another count, some tricky, some long.
        std::string lines;
        for (int row = 0, rows = static_cast<int>(random() % 40); row < rows; ++row) {
            // Out of 16 kinds 13 give a plain row of three fields. A row of two fields or a tricky
            // one can end the run, and the long kind has an empty field in the middle.
            const unsigned kind = random() % 16;
            if (kind == 0)
                lines += TrickyLine(random, random() % 6);
            else if (kind == 1)
                lines += "a,b";
            else if (kind == 2)
                lines += std::string(random() % 300, 'x') + ",," + std::string(random() % 9, 'y');
            else
                lines += "Row " + std::to_string(random()) + ",Row " + std::to_string(row) + "," + std::to_string(i);
            lines += '\n';
        }
        lines += TrickyLine(random, random() % 3);  // what follows the last whole line
        SCOPED_TRACE(testing::PrintToString(lines));
        std::string expected(lines.size(), '\0');
        std::size_t expectedBytes = 0;
        std::size_t expectedRows = 0;
        std::size_t lineBytes = 0;
        // The reference run ends at the first line that PutPlainRow turns down, and PutPlainRows
        // must end at the same one: if the third line is "a,b", two rows are expected even when
        // plain ones follow. The text after the last LF ends the run at the latest.
        while (data_block::PutPlainRow(
                   expected.data() + expectedBytes, std::string_view(lines).substr(expectedBytes), ',', 3, lineBytes)
            != nullptr) {
            // One offset serves both for reading and for writing, because a plain row takes as
            // many bytes in the block as in the source.
            expectedBytes += lineBytes;
            ++expectedRows;
        }
        std::string out(lines.size(), '\0');
        std::size_t rows = 0;
        const std::size_t bytes = data_block::PutPlainRows(out.data(), lines, ',', 3, rows);
        ASSERT_EQ(bytes, expectedBytes);
        EXPECT_EQ(rows, expectedRows);
        // Only the bytes reported as written are compared; what lies after them in the room is
        // left open.
        EXPECT_EQ(out.substr(0, bytes), expected.substr(0, bytes));
    }
}

// The page of `lines` (rows as delimited lines), given to the writer row by row or, in pieces of
// whole lines, as lines.
std::string PageOfLines(
    const std::string& lines, char delimiter, PageStyle style, bool mailLinks, bool asLines, std::mt19937& random)
{
    QuorvelWriter page("T", "A", "C", "", "L", "LT", "#C0C0C0", "#000000", &FixedMoment);
    page.SetStyle(style);
    page.SetMailLinks(mailLinks);
    TempFolder folder;
    const std::string file = (folder / "page.html").string();
    EXPECT_TRUE(page.Open(file));
    page.AddHeadlineRow(4, "a", "b", "c", "d");
    std::string_view rest = lines;
    std::vector<std::string_view> cells;
    while (!rest.empty()) {
        // The lines must end in an LF. Without one find gives npos, end + 1 wraps round to 0, and
        // the loop would not move on.
        std::size_t end = rest.find('\n');
        if (asLines) {
            // Adds 0 to 1999 further lines to the first, so a batch is 1 to 2000 whole lines. It
            // ends early at the last LF, where end + 1 equals the size of the rest. Batches of
            // varying size let the change from table rows to data fall at different places within
            // them.
            for (std::size_t more = random() % 2000; more > 0 && end + 1 < rest.size(); --more)
                end = rest.find('\n', end + 1);
            EXPECT_TRUE(page.AddDelimitedRows(rest.substr(0, end + 1), delimiter));
        } else {
            delimited_lines::Split(rest.substr(0, end), delimiter, cells);
            EXPECT_NE(page.AddCellRow(cells), 0);
        }
        rest.remove_prefix(end + 1);
    }
    EXPECT_TRUE(page.Commit());
    return ReadFile(file);
}

TEST(QuorvelWriter, DelimitedRowsAreTheRowsTheyHold)
{
    struct Case {
        const char* name;
        std::size_t rows;
        std::size_t odd;       // one row in this many is a tricky line
        std::size_t longRows;  // one row in this many is long
        bool numeric;
        std::size_t wordAt = 0;  // the row that has a plain word in each numeric column, if any
    };
    // Rows count from 1, so a wordAt of 0 matches none. With 4000 rows and an odd of 3999, row
    // 3999 is the one tricky line, as 7998 lies past the end.
    const Case cases[] = {
        {"a few rows", 20, 3, 0, false},
        {"plain rows past the table", 5000, 0, 0, false},
        {"tricky rows past the table", 5000, 7, 0, false},
        {"every row tricky", 3000, 1, 0, false},
        {"every other row tricky", 3000, 2, 0, false},
        {"numbers", 4000, 0, 0, true},
        {"numbers and then a word", 4000, 0, 0, true, 3999},
        {"numbers and then a tricky line", 4000, 3999, 0, true},
        {"rows around a block's size", 3000, 11, 97, false},
    };
    for (const Case& c : cases) {
        std::mt19937 random(static_cast<unsigned>(c.rows + c.odd));
        for (const char delimiter : {',', '\t'}) {
            std::string lines;
            for (std::size_t row = 1; row <= c.rows; ++row) {
                const std::string n = std::to_string(row);
                if (c.odd != 0 && row % c.odd == 0)
                    lines += TrickyLine(random, random() % 9);
                else if (c.longRows != 0 && row % c.longRows == 0)
                    lines += std::string(1000 + random() % 70000, 'w') + delimiter + "x" + delimiter + delimiter;
                else if (row == c.wordAt)
                    lines += std::string("x") + delimiter + "x" + delimiter + "x" + delimiter + "x";
                else if (c.numeric)
                    lines
                        += n + delimiter + "-" + n + ".5" + delimiter + n + "e3" + delimiter + (row % 5 == 0 ? "" : n);
                else
                    lines += "Row " + n + delimiter + "Row " + n + delimiter + "Row " + n + delimiter + "Row " + n;
                lines += '\n';
            }
            // The classic style is held to the same rule, and so is the marking of mail addresses,
            // for which the tricky pieces include an address in angle brackets.
            for (const PageStyle style : {PageStyle::Modern, PageStyle::Classic})
                for (const bool mailLinks : {false, true}) {
                    SCOPED_TRACE(std::string(c.name) + (delimiter == ',' ? ", commas" : ", tabs")
                        + (style == PageStyle::Modern ? ", modern" : ", classic") + (mailLinks ? ", mail links" : ""));
                    const std::string rows = PageOfLines(lines, delimiter, style, mailLinks, false, random);
                    const std::string asLines = PageOfLines(lines, delimiter, style, mailLinks, true, random);
                    ASSERT_EQ(rows.size(), asLines.size());
                    // Compared as a bool, so a failure does not print two whole pages. The sizes
                    // checked before it give a first hint of the difference.
                    EXPECT_TRUE(rows == asLines);
                    // Only pages without tricky lines have a known answer here, since a random
                    // line may hold numbers or words. One word in row 3999 of 4000 is enough to
                    // turn all four columns from 1 to 0.
                    if (c.numeric && c.odd == 0 && style == PageStyle::Modern) {
                        EXPECT_NE(rows.find(c.wordAt != 0 ? "\"numeric\":[0,0,0,0]" : "\"numeric\":[1,1,1,1]"),
                            std::string::npos);
                    }
                }
        }
    }
}

TEST(QuorvelWriter, DelimitedRowsNeedTheHeaderRow)
{
    QuorvelWriter page("T", "A", "C", "", "L", "LT", "#C0C0C0", "#000000", &FixedMoment);
    page.SetStyle(PageStyle::Modern);
    TempFolder folder;
    ASSERT_TRUE(page.Open((folder / "p.html").string()));
    // The page is open but has no header row yet. The false result reports that the rows were not
    // taken, and it must not carry over into Commit.
    EXPECT_FALSE(page.AddDelimitedRows("a,b\n", ','));
    EXPECT_TRUE(page.Commit()) << "as a row before the header row, they are no failure";
}

TEST(ModernPage, ClassicStaysTheDefault)
{
    // No style is set before Open, so the head is the classic one. Its doctype goes on with
    // PUBLIC, where the modern one closes right after html, and that tells the two apart at the
    // end.
    QuorvelWriter page("T", "A", "C", "", "L", "LT", "#C0C0C0", "#000000", &FixedMoment);
    TempFolder folder;
    ASSERT_TRUE(page.Open((folder / "p.html").string()));
    page.AddHeadlineRow(1, "h");
    page.SetStyle(PageStyle::Modern);  // too late: the head is written
    page.AddCellRow("c");
    ASSERT_TRUE(page.Commit());
    EXPECT_EQ(ReadFile(folder / "p.html").rfind("<!DOCTYPE html PUBLIC", 0), 0u);
}

}  // namespace
