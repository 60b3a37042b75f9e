/*
 * Checks how records become table rows and how rows become page files. A CsvTable takes its first
 * record as titles, or numbers the columns, and passes finished rows to a TableRows: either a
 * PageSet that writes files or a PageRows that keeps one page in memory. Tests compare the result
 * with a page built directly, with the end of the document, or with a second run fed another way.
 * Settings are made before the rows they affect, and a PageSet's files are read back after Commit.
 */
#include "CsvTable.h"

#include "PageFixture.h"
#include "PageNavigation.h"
#include "PageSet.h"
#include "SystemMemory.h"
#include "TextScan.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each call gives a fresh page with the same texts, so two of them differ by nothing but the rows
// added since. Tests rely on this when they compare whole documents.
Quorvel EmptyPage()
{
    return MakePage("T", "", "C", "", "", "", "#FFFFFF", "#000000");
}

// A page held in memory as the table's rows, so that a test can read what the table gave it.
class PageRows final : public TableRows {
public:
    // The page is held by reference, not copied, so it must outlive this object. The tests declare
    // page, rows and table in that order, which destroys them in the reverse one.
    explicit PageRows(Quorvel& page)
        : m_page(page)
    { }
    void SetMailLinks(bool enabled) override { m_page.SetMailLinks(enabled); }
    int AddHeadlineRow(int count, std::span<const std::string_view> titles) override
    {
        return m_page.AddHeadlineRow(count, titles);
    }
    int AddCellRow(std::span<const std::string_view> cells) override { return m_page.AddCellRow(cells); }

private:
    Quorvel& m_page;
};

// Lets a test write a record as a braced list. The arguments for line breaks and doubled quotes
// stay at their defaults. The views point at the caller's text, which must live until the call
// returns.
bool Add(CsvTable& table, std::vector<std::string_view> fields, std::uint64_t line)
{
    return table.Add(fields, line);
}

}  // namespace

TEST(CsvTable, LongRecordIsRefusedAndAddsNothing)
{
    TempFolder folder;
    const std::string name = (folder / "page.html").string();
    const PageTexts texts{"T", "", "C", "", "", "", "#FFFFFF", "#000000"};
    PageSet pages(name, texts, FixedMoment());
    CsvTable table(pages, "x.csv", false);
    ASSERT_TRUE(Add(table, {"a", "b"}, 1));
    // A record shorter than the header is accepted: one field under two columns.
    ASSERT_TRUE(Add(table, {"1"}, 2));
    EXPECT_FALSE(Add(table, {"1", "2", "3"}, 7));
    EXPECT_EQ(table.GetError(), "x.csv line 7 has 3 fields, more than the 2 columns of the header on line 1");
    // Neither the header nor the refused record counts as a data row.
    EXPECT_EQ(table.GetDataRows(), 1u);
    ASSERT_TRUE(pages.Commit());

    // The same page is built without a CsvTable and compared byte for byte. Had the refused record
    // left even the two cells that would fit, the files would differ.
    Quorvel expected = MakePage("T", "", "C", "", "", "", "#FFFFFF", "#000000");
    expected.AddHeadlineRow(2, "a", "b");
    expected.AddCellRow("1");
    ASSERT_TRUE(expected.WriteToFile((folder / "expected.html").string()));
    EXPECT_EQ(ReadFile(name), ReadFile(folder / "expected.html"));
}

// From 1000 up, a size has one decimal, and the unit is chosen with rounding in mind: 999949 is
// 999.949 kB and reads 999.9 kB, while 999950 would round to 1000.0 kB and so moves on to 1.0 MB.
// The largest 64-bit value bounds the table at 18.4 EB.
TEST(CsvTable, SizesReadInDecimalUnits)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "1.0 kB"},
        {1949, "1.9 kB"},
        {999949, "999.9 kB"},
        {999950, "1.0 MB"},
        {377445624, "377.4 MB"},
        {UINT64_MAX, "18.4 EB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ByteSizeText(c.bytes), c.text);
    }
}

// To become a link, the whole cell must be one bracketed address: something on both sides of a
// single @, with no white space, double quote or further angle bracket inside, and nothing outside
// the brackets. Any other cell is escaped as plain text, or passed on unchanged as markup.
TEST(CsvTable, OnlyAnAddressInAngleBracketsBecomesAMailLink)
{
    struct Case {
        std::string cell;
        std::string escaped;  // the cell's text in the page when texts are plain text
        std::string markup;   // and when they are markup
    };
    // A link holds the address twice, encoded differently. In the href, bytes are percent-encoded:
    // & becomes %26, and the two UTF-8 bytes C3 AB become %C3%AB, while the apostrophe and + stay.
    // The visible text is HTML instead, with &amp; for & and &#65533; for the control character
    // 01. Links come out the same in both modes, as the brackets are consumed rather than shown.
    std::vector<Case> cases = {
        {"<ann@example.org>", "<a href=\"mailto:ann@example.org\">ann@example.org</a>",
            "<a href=\"mailto:ann@example.org\">ann@example.org</a>"},
        {"<a&b@x.org>", "<a href=\"mailto:a%26b@x.org\">a&amp;b@x.org</a>",
            "<a href=\"mailto:a%26b@x.org\">a&amp;b@x.org</a>"},
        {"<o'b+tag@x.org>", "<a href=\"mailto:o'b+tag@x.org\">o'b+tag@x.org</a>",
            "<a href=\"mailto:o'b+tag@x.org\">o'b+tag@x.org</a>"},
        {"<a%?#/=,b@x>", "<a href=\"mailto:a%25%3F%23%2F%3D%2Cb@x\">a%?#/=,b@x</a>",
            "<a href=\"mailto:a%25%3F%23%2F%3D%2Cb@x\">a%?#/=,b@x</a>"},
        {"<Zo\xC3\xAB@x\xE2\x82\xAC>", "<a href=\"mailto:Zo%C3%AB@x%E2%82%AC\">Zo\xC3\xAB@x\xE2\x82\xAC</a>",
            "<a href=\"mailto:Zo%C3%AB@x%E2%82%AC\">Zo\xC3\xAB@x\xE2\x82\xAC</a>"},
        {"<a\x01@x>", "<a href=\"mailto:a%01@x\">a&#65533;@x</a>", "<a href=\"mailto:a%01@x\">a&#65533;@x</a>"},
        {"<a b@x>", "&lt;a b@x&gt;", "<a b@x>"},
        {"<a\tb@x>", "&lt;a\tb@x&gt;", "<a\tb@x>"},
        {"<a@x\n>", "&lt;a@x<br>&gt;", "<a@x\n>"},
        {"<a;b@x>", "<a href=\"mailto:a%3Bb@x\">a;b@x</a>", "<a href=\"mailto:a%3Bb@x\">a;b@x</a>"},
        {"<a\xC2\xA0@x>", "&lt;a\xC2\xA0@x&gt;", "<a\xC2\xA0@x>"},              // no-break space
        {"<a\xE2\x80\x83@x>", "&lt;a\xE2\x80\x83@x&gt;", "<a\xE2\x80\x83@x>"},  // em space
        {"<a\xE3\x80\x80@x>", "&lt;a\xE3\x80\x80@x&gt;", "<a\xE3\x80\x80@x>"},  // ideographic space
        {"<\"a\"@x>", "&lt;&quot;a&quot;@x&gt;", "<\"a\"@x>"},
        {"<a<b@x>", "&lt;a&lt;b@x&gt;", "<a<b@x>"},
        {"<a@x>>", "&lt;a@x&gt;&gt;", "<a@x>>"},
        {"<i id=\"c\">x</i>", "&lt;i id=&quot;c&quot;&gt;x&lt;/i&gt;", "<i id=\"c\">x</i>"},
        {"<b>y</b>", "&lt;b&gt;y&lt;/b&gt;", "<b>y</b>"},
        {"<br>", "&lt;br&gt;", "<br>"},
        {"<@x>", "&lt;@x&gt;", "<@x>"},
        {"<a@>", "&lt;a@&gt;", "<a@>"},
        {"<a@b@c>", "&lt;a@b@c&gt;", "<a@b@c>"},
        {"<>", "&lt;&gt;", "<>"},
        {"<", "&lt;", "<"},
        {" <a@x>", " &lt;a@x&gt;", " <a@x>"},
        {"<a@x> ", "&lt;a@x&gt; ", "<a@x> "},
        {"a@x", "a@x", "a@x"},
    };
    // Every other white space of Unicode, in the name or the domain: no link.
    for (const std::string space : {"\v", "\f", "\r", "\xC2\x85", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
             "\xE2\x80\x82", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
             "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F"}) {
        // The controls among them are what a page cannot show, in a text.
        const std::string shown = space.size() == 1 || space == "\xC2\x85" ? "&#65533;" : space;
        // One case puts the space before the @ and the next puts it after, so a check of only one
        // side of the address would fail. As markup the cell keeps the raw bytes, controls
        // included.
        cases.push_back({"<a" + space + "@x>", "&lt;a" + shown + "@x&gt;", "<a" + space + "@x>"});
        cases.push_back({"<a@x" + space + "y>", "&lt;a@x" + shown + "y&gt;", "<a@x" + space + "y>"});
    }
    for (const bool markup : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.cell + (markup ? " as markup" : " as text"));
            // A new page for each case keeps the case's cell the last thing in the document, which
            // the check of the ending depends on.
            Quorvel page = EmptyPage();
            PageRows rows(page);
            CsvTable table(rows, "in.csv", markup);
            // The title has the form of an address itself, so the same run also covers titles.
            ASSERT_TRUE(Add(table, {"<m@x>"}, 1));
            ASSERT_TRUE(Add(table, {c.cell}, 2));
            const std::string document(page.GetDocument().View());
            EXPECT_NE(document.find("<big>" + std::string(markup ? "<m@x>" : "&lt;m@x&gt;") + "<br>"),
                std::string::npos);  // a title is never a link
            // Matching from the cell's alignment attribute to the end of its row covers the cell's
            // whole content, so stray text before or after the link would fail too.
            EXPECT_TRUE(
                document.ends_with("align=\"center\">" + (markup ? c.markup : c.escaped) + "<br></td>\n\n</tr>\n"))
                << document.substr(document.size() - 200);
        }
    }
}

TEST(CsvTable, WithoutAHeaderRecordTheColumnsAreNumbered)
{
    Quorvel page = EmptyPage();
    Quorvel expected = EmptyPage();
    PageRows rows(page);
    CsvTable table(rows, "in.csv", false);
    // Must come before the first record, since that record decides whether titles are read or made
    // up.
    table.SetHeaderRecord(false);
    ASSERT_TRUE(Add(table, {"a", "<b>"}, 1));
    ASSERT_TRUE(Add(table, {"c"}, 2));
    // The first record still sets the width, here 2 columns, though it is data.
    EXPECT_FALSE(Add(table, {"d", "e", "f"}, 3));
    EXPECT_EQ(table.GetError(), "in.csv line 3 has 3 fields, more than the 2 columns of the first record on line 1");
    // Both accepted records count, the first included, as no record was used up as a header.
    EXPECT_EQ(table.GetDataRows(), 2u);
    // The page takes its cells as finished HTML, so the expected text is given already escaped;
    // turning <b> into &lt;b&gt; is the table's work.
    expected.AddHeadlineRow(2, "Column 1", "Column 2");
    expected.AddCellRow("a", "&lt;b&gt;");
    expected.AddCellRow("c");
    EXPECT_EQ(page.GetDocument(), expected.GetDocument());
}

// The hints appear only for a single column, which is what a wrong delimiter or a title line above
// the real header gives. Without a header record, the hint about skipping lines is dropped, and
// the message speaks of the first record.
TEST(CsvTable, TooManyFieldsSayWhatMayBeAmiss)
{
    struct Case {
        const char* name;
        bool header;
        std::vector<std::string_view> first;
        std::uint64_t firstLine;
        std::string message;
    } cases[] = {
        {"two columns", true, {"a", "b"}, 1,
            "in.csv line 9 has 3 fields, more than the 2 columns of the header on line 1"},
        {"one column", true, {"a"}, 4,
            "in.csv line 9 has 3 fields, more than the 1 column of the header on line 4: that line may be no header "
            "(--skip-lines), or the fields may be split by another delimiter (--delimiter)"},
        {"one column without a header", false, {"a"}, 2,
            "in.csv line 9 has 3 fields, more than the 1 column of the first record on line 2: the fields may be "
            "split by another delimiter (--delimiter)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quorvel page = EmptyPage();
        PageRows rows(page);
        CsvTable table(rows, "in.csv", false);
        table.SetHeaderRecord(c.header);
        ASSERT_TRUE(Add(table, c.first, c.firstLine));
        EXPECT_FALSE(Add(table, {"1", "2", "3"}, 9));
        EXPECT_EQ(table.GetError(), c.message);
    }
}

TEST(CsvTable, LineBreaksInPlainTextAreWrittenAsBr)
{
    struct Case {
        std::string cell;
        // Passed to Add with the record. When false, the table takes the caller's word and leaves
        // a line feed as it is, even in plain text, as the last case shows.
        bool mayHoldLineBreaks;
        std::string escaped;  // the cell in the page when texts are plain text
        std::string markup;   // and when they are markup
    } cases[] = {
        {"a\nb", true, "a<br>b", "a\nb"}, {"\n<x>\n\n", true, "<br>&lt;x&gt;<br><br>", "\n<x>\n\n"},
        {"a\tb", true, "a\tb", "a\tb"}, {"a\nb", false, "a\nb", "a\nb"},  // the reader said none holds one
    };
    for (const bool markup : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.cell + (markup ? " as markup" : " as text"));
            Quorvel page = EmptyPage();
            PageRows rows(page);
            CsvTable table(rows, "in.csv", markup);
            table.SetMayNeedEscaping(false);  // a line break needs no escaping, yet becomes <br>
            ASSERT_TRUE(table.Add(std::vector<std::string_view>{"h\ni"}, 1, true));
            ASSERT_TRUE(table.Add(std::vector<std::string_view>{c.cell}, 3, c.mayHoldLineBreaks));
            const std::string document(page.GetDocument().View());
            EXPECT_NE(document.find(markup ? "<big>h\ni<br></big>" : "<big>h<br>i<br></big>"), std::string::npos);
            EXPECT_TRUE(
                document.ends_with("align=\"center\">" + (markup ? c.markup : c.escaped) + "<br></td>\n\n</tr>\n"))
                << document.substr(document.size() - 200);
        }
    }
}

// A set of pages large enough to be written behind, the later ones from their first buffer, holds
// the bytes of the same set written in place.
TEST(PageSet, LargePagesWrittenBehindHoldTheBytesWrittenInPlace)
{
    TempFolder folder;
    const PageTexts texts{"T", "", "C", "", "", "", "#FFFFFF", "#000000"};
    const std::string cell(64 * 1024, 'x');
    constexpr std::uint64_t kRowsPerPage = 100;  // 6.4 MB a page: past the 4 MiB written in place
    // Gives 299 rows: two full pages of 100 and a last one of 99, so the set also ends on a page
    // that is not full.
    constexpr std::uint64_t kRows = 3 * kRowsPerPage - 1;
    const auto write = [&](const std::string& name, bool behind) {
        const std::string output = (folder / name).string();
        PageSet pages(output, texts, FixedMoment(), kRowsPerPage, kRows);
        pages.SetWritingBehind(behind);
        const std::vector<std::string_view> titles{"a", "b"};
        EXPECT_EQ(pages.AddHeadlineRow(2, titles), 2);
        for (std::uint64_t row = 0; row < kRows; ++row) {
            // The row number makes each row distinct, so a buffer lost, repeated or written out of
            // order would change the bytes. The big cell alone is the same in every row.
            const std::string number = std::to_string(row);
            const std::vector<std::string_view> cells{number, cell};
            EXPECT_EQ(pages.AddCellRow(cells), 2);
        }
        // Commit comes before the files are read back, so that they are complete.
        EXPECT_TRUE(pages.Commit());
        std::vector<std::string> files;
        for (std::uint64_t page = 1; page <= 3; ++page)
            files.push_back(ReadFile(PageFileName(output, page)));
        return files;
    };
    const std::vector<std::string> inPlace = write("in-place.html", false);
    const std::vector<std::string> behind = write("behind.html", true);
    ASSERT_EQ(behind.size(), inPlace.size());
    for (std::size_t page = 0; page < inPlace.size(); ++page) {
        SCOPED_TRACE(page + 1);
        // The pages link to their own set's names, which differ only in their first part.
        std::string expected = inPlace[page];
        // The search resumes where the replacement was put; since "behind" does not contain
        // "in-place", the loop ends. The two names differ by two characters, so sizes can be
        // compared only after this.
        for (std::size_t at = 0; (at = expected.find("in-place", at)) != std::string::npos;)
            expected.replace(at, 8, "behind");
        EXPECT_EQ(behind[page].size(), expected.size());
        // Compared as a bool, so a failure does not print megabytes of page text.
        EXPECT_TRUE(behind[page] == expected);
    }
}

// The pages of a set of several are written behind from the start of its first page, however
// small each is, as the set's one stream starts its thread once for all of them; a lone page or
// a set of one page only past 4 MiB. Either way the pages hold the bytes written in place.
TEST(PageSet, PagesOfASetOfSeveralAreWrittenBehindFromTheirStart)
{
    struct Case {
        const char* name;
        std::uint64_t rowsPerPage;  // 0: a lone page
        std::uint64_t rows;
        bool behind;  // expected by the last row of every page
    } cases[] = {
        {"a set of three pages", 10, 25, true},
        {"a set of two pages", 10, 11, true},
        {"a set of one page", 10, 10, false},
        {"a lone page", 0, 10, false},
    };
    TempFolder folder;
    const PageTexts texts{"T", "", "C", "", "", "", "#FFFFFF", "#000000"};
    const std::string cell(64 * 1024, 'x');  // 640 KiB a page of 10 rows: a few buffers, under 4 MiB
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto write = [&](const std::string& name, bool behind) {
            const std::string output = (folder / name).string();
            PageSet pages(output, texts, FixedMoment(), c.rowsPerPage, c.rows);
            pages.SetWritingBehind(behind);
            const std::vector<std::string_view> titles{"a", "b"};
            EXPECT_EQ(pages.AddHeadlineRow(2, titles), 2);
            // Rows count from 1 here, so a row number divisible by the page size is the last row
            // of its page.
            for (std::uint64_t row = 1; row <= c.rows; ++row) {
                const std::string number = std::to_string(row);
                const std::vector<std::string_view> cells{number, cell};
                EXPECT_EQ(pages.AddCellRow(cells), 2);
                // With 25 rows at 10 a page, this checks after rows 10, 20 and 25. The test for 0
                // keeps a lone page from dividing by zero.
                if (row == c.rows || (c.rowsPerPage != 0 && row % c.rowsPerPage == 0)) {
                    EXPECT_EQ(pages.IsWritingBehind(), behind && c.behind) << "row " << row;
                }
            }
            EXPECT_TRUE(pages.Commit());
            std::vector<std::string> files;
            // Division rounded up: 25 rows at 10 a page give 24 / 10 + 1 = 3 pages, and 10 rows
            // give 9 / 10 + 1 = 1. The cases need at least one row, as 0 - 1 would wrap around.
            const std::uint64_t count = c.rowsPerPage == 0 ? 1 : (c.rows - 1) / c.rowsPerPage + 1;
            for (std::uint64_t page = 1; page <= count; ++page)
                files.push_back(ReadFile(PageFileName(output, page)));
            return files;
        };
        // The case's index in the array, which works because c is a reference to the element and
        // not a copy. It keeps the files of different cases apart in the shared folder.
        const std::string name = std::to_string(&c - cases);
        const std::vector<std::string> inPlace = write("in-place" + name + ".html", false);
        const std::vector<std::string> behind = write("behind" + name + ".html", true);
        ASSERT_EQ(behind.size(), inPlace.size());
        for (std::size_t page = 0; page < inPlace.size(); ++page) {
            SCOPED_TRACE(page + 1);
            std::string expected = inPlace[page];
            for (std::size_t at = 0; (at = expected.find("in-place", at)) != std::string::npos;)
                expected.replace(at, 8, "behind");
            EXPECT_TRUE(behind[page] == expected);
        }
    }
}

// A field that comes with its quotes written twice, as it stands in the reader's marked chunk,
// makes the cell that its text with them undone makes: escaped, as markup, with a "#", with line
// breaks, beside mail links.
TEST(CsvTable, FieldsWithTheirQuotesDoubledMakeTheCellsOfTheirText)
{
    struct Case {
        const char* name;
        std::vector<std::string> fields;  // as they stand between their quotes
        // One flag per field, nonzero where quotes are doubled. It may be empty, which means that
        // no field has any.
        std::vector<unsigned char> doubled;
    } cases[] = {
        {"one quote", {"a\"\"b"}, {1}},
        {"only quotes", {"\"\"", "\"\"\"\""}, {1, 1}},
        {"markup beside", {"<x>\"\"&", "y"}, {1, 0}},
        {"a number sign", {"#TITLE#\"\"", "#"}, {1, 0}},
        {"a line break", {"x\"\"\ny", "z"}, {1, 0}},
        {"beside a mail link", {"<a@b.c>", "\"\"<a@b.c>\"\""}, {0, 1}},
        {"none doubled", {"p", "q"}, {}},
    };
    for (const bool markup : {false, true})
        for (const bool lineBreaks : {false, true})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (markup ? ", as markup" : ", as text")
                    + (lineBreaks ? ", with line breaks" : ""));
                std::string chunk;
                for (const std::string& field : c.fields)
                    chunk += field + ",";
                // The marks describe the chunk by position, and the fields below are views into
                // it, so the chunk must not change from here on.
                std::vector<std::uint64_t> marks(text_scan::MarkWords(chunk.size()));
                text_scan::MarkBytesToLookAt(chunk, marks.data());
                std::vector<std::string_view> asTheyStand;
                std::vector<std::string> undone;
                // Each step moves past one field and its comma: for "p" and "q" the views start at
                // 0 and 2. The index is advanced inside the same expression, after its field's
                // size is read.
                for (std::size_t i = 0, at = 0; i < c.fields.size(); at += c.fields[i++].size() + 1) {
                    asTheyStand.push_back(std::string_view(chunk).substr(at, c.fields[i].size()));
                    std::string text = c.fields[i];
                    if (i < c.doubled.size() && c.doubled[i] != 0)
                        for (std::size_t quote = text.find("\"\""); quote != std::string::npos;
                             quote = text.find("\"\"", quote + 1))
                            text.erase(quote, 1);
                    undone.push_back(text);
                }
                // Made only once all the strings are in place: a growing vector moves its strings,
                // and views of short ones would be left dangling.
                const std::vector<std::string_view> undoneViews(undone.begin(), undone.end());
                // Builds the page from one of two forms of the same fields: views into the chunk
                // with its marks and flags, or plain texts with neither. Everything else is equal,
                // so any difference comes from how the quotes are undone.
                const auto make = [&](bool asStanding) {
                    Quorvel page = EmptyPage();
                    PageRows rows(page);
                    CsvTable table(rows, "in.csv", markup);
                    if (asStanding)
                        table.SetMarkedText(chunk, marks.data());
                    const std::vector<std::string_view>& fields = asStanding ? asTheyStand : undoneViews;
                    const std::span<const unsigned char> doubled
                        = asStanding ? std::span<const unsigned char>(c.doubled) : std::span<const unsigned char>();
                    EXPECT_TRUE(table.Add(fields, 1, lineBreaks, doubled));  // the header row
                    EXPECT_TRUE(table.Add(fields, 2, lineBreaks, doubled));
                    return std::string(page.GetDocument().View());
                };
                EXPECT_EQ(make(true), make(false));
            }
}
