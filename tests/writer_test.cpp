/*
 * Checks that QuorvelWriter, which puts a page out row by row, makes the same bytes as Quorvel,
 * and that a failed or abandoned page leaves the old file alone. ScriptMaker turns a seed into a
 * Script, WriteBoth plays it on both classes while comparing the calls' results, and the test
 * compares the two files. The hand-written tests follow the writer's order: settings and
 * UseStream, then Open or OpenDescriptor, the header row, cell rows, Finish and Commit. The last
 * tests, on POSIX, go below the writer to StreamBuffer and to WriteBehind, whose thread writes
 * numbered pieces in order.
 */
#include "Latin1Encoding.h"
#include "PageFixture.h"
#include "QuorvelWriter.h"
#include "StreamBuffer.h"
#include "WriteBehind.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Windows: the cases on raw POSIX descriptors, /dev/full and file size limits are skipped below,
// by name and with the reason; file_write_windows_test has the Windows failures.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Sizes in the tests are derived from this, so that they still fall on both sides of the buffer's
// edge when the capacity changes.
constexpr std::size_t kBuffer = StreamBuffer::kCapacity;

// The same &FixedMoment is given to the Quorvel page in WriteBoth, so that nothing passed to the
// two classes differs.
QuorvelWriter MakeWriter(CString title, CString author, CString caption, CString scrollText, CString link,
    CString linkText, CString bkColor, CString textColor)
{
    return QuorvelWriter(std::move(title), std::move(author), std::move(caption), std::move(scrollText),
        std::move(link), std::move(linkText), std::move(bkColor), std::move(textColor), &FixedMoment);
}

QuorvelWriter SmallWriter()
{
    return MakeWriter("T", "A", "C", "", "L", "LT", "#C0C0C0", "#000000");
}

// The eight texts must stay those of SmallWriter: QuorvelBytes builds its expected bytes from this
// page.
Quorvel SmallPage()
{
    return MakePage("T", "A", "C", "", "L", "LT", "#C0C0C0", "#000000");
}

// The bytes Quorvel writes after `rows` (called on it) for the small page.
template <class Rows> std::string QuorvelBytes(Rows rows)
{
    // The page lives in a folder of its own, which is gone on return; the bytes are read before
    // that. The check is an EXPECT because ASSERT macros cannot be used in a function that returns
    // a value.
    Quorvel page = SmallPage();
    rows(page);
    TempFolder folder;
    EXPECT_TRUE(page.WriteToFile((folder / "page.html").string()));
    return ReadFile(folder / "page.html");
}

// Names beginning with a dot are listed as well, so a pending file left behind makes the
// comparison fail.
std::vector<std::string> FolderEntries(const TempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One call of a page's sequence: a header row (count set) or a data row.
struct Call {
    bool headline = false;
    // The number of columns asked for, passed on for header rows alone. It is drawn apart from the
    // number of texts, so the two often disagree.
    int count = 0;
    std::vector<std::string> texts;
};

struct Script {
    // In the order of the constructors: title, author, caption, scroll text, link, link text,
    // background colour, text colour.
    std::string head[8];
    std::vector<Call> calls;
};

// Texts from pieces that each rule of the page reacts to: accents, characters past Latin-1, C1
// controls, bytes of no sequence, mail links, placeholders, markup, line feeds and empties.
class ScriptMaker {
public:
    // The same seed gives the same script with the same standard library; the distributions used
    // below may draw differently in another one.
    explicit ScriptMaker(unsigned seed)
        : m_random(seed)
    { }

    // Joins up to three pieces. With a `longest` above 0, one text in four is replaced by a long
    // one, and one in six of the results is put in angle brackets.
    std::string Text(std::size_t longest)
    {
        // Pieces are joined without a gap, so new sequences arise: "\xC3" followed by "\x85" makes
        // one whole character, while "\xE2\x82" followed by "a" stays cut short.
        static const char* const kPieces[] = {"", "a", "Row 17", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
            "\xC2\x85", "\xC2\xA0", "\xC3", "\xFF", "\x85", "\xE2\x82", "<x@y.org>", "<>", "<\xC3\xA9@x>", "<b>y</b>",
            "#TITLE#", "#CAPTION#", "#MARQUEE#", "#CELLCONTENT#", "#LINK#", "%d%s", "a\nb", "&amp;"};
        std::string text;
        for (int pieces = Pick(0, 3); pieces > 0; --pieces)
            text += kPieces[PickSize(0, std::size(kPieces) - 1)];
        if (longest > 0 && Pick(0, 3) == 0)
            text = Long(longest);
        // A whole text in angle brackets is a mail link.
        return Pick(0, 5) == 0 ? "<" + text + ">" : text;
    }

    // A text of about `longest` bytes: ASCII with a few accents, or characters of every length
    // throughout, so that a character stands across every kind of edge somewhere.
    std::string Long(std::size_t longest)
    {
        // From half of `longest` up to all of it. The length must not be 0, or length - 1 below
        // would wrap around, so `longest` has to be at least 2.
        const std::size_t length = PickSize(longest / 2, longest);
        if (Pick(0, 1) == 0) {
            std::string text(length, 'x');
            for (int accents = Pick(0, 4); accents > 0; --accents) {
                const std::size_t at = PickSize(0, length - 1);
                // Two bytes give way to two, so the length stays. At the last byte there is one to
                // replace and the text grows by one: length 10 with `at` 9 gives 11 bytes. An
                // accent set on the second byte of an earlier one leaves a broken sequence, which
                // is welcome here.
                text.replace(at, std::min<std::size_t>(2, length - at), "\xC3\xA9");
            }
            return text;
        }
        // Characters of one, two, three and four bytes. The loop stops once the length is reached,
        // so the last character can carry the text up to three bytes past it.
        static const char* const kCharacters[] = {"a", "\xC3\xA9", "\xC2\x85", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
        std::string text;
        while (text.size() < length)
            text += kCharacters[PickSize(0, std::size(kCharacters) - 1)];
        return text;
    }

    Script Make(int rows, int widest, std::size_t longest)
    {
        Script script;
        // A head text is empty at least one time in three; the others come from Text(0), so long
        // texts appear in rows alone.
        for (std::string& text : script.head)
            text = Pick(0, 2) == 0 ? std::string() : Text(0);
        const auto row = [&](bool headline) {
            Call call{headline, 0, {}};
            // Negative and zero counts are meant: both classes must answer them with the same
            // result.
            static constexpr int kCounts[] = {-3, 0, 1, 2, 3, 5, 12};
            call.count = Pick(0, 9) == 0 ? widest : kCounts[PickSize(0, std::size(kCounts) - 1)];
            // From no text up to widest, or up to 6 for narrower pages, whatever the count is, so
            // rows come with too few and too many texts.
            call.texts.resize(static_cast<std::size_t>(Pick(0, std::max(widest, 6))));
            for (std::string& text : call.texts)
                text = Text(longest);
            return call;
        };
        // Has to come before the header row is added to the script, as the order of the calls is
        // what is tested.
        if (Pick(0, 5) == 0)
            script.calls.push_back(row(false));  // before any header row: nothing
        // One script in ten has no header row at all, and its data rows then meet a page without
        // columns.
        if (Pick(0, 9) != 0)
            script.calls.push_back(row(true));
        for (int i = 0; i < rows; ++i)
            script.calls.push_back(row(false));
        return script;
    }

    // Both bounds can be drawn: Pick(0, 9) == 0 is true one time in ten.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    std::size_t PickSize(std::size_t low, std::size_t high)
    {
        return std::uniform_int_distribution<std::size_t>(low, high)(m_random);
    }

private:
    // Each draw moves this on, so a draw added or taken out anywhere changes what a seed makes
    // from there on.
    std::mt19937 m_random;
};

// The page `Quorvel` writes for a script, and the one `QuorvelWriter` writes, with every call's result.
struct Pages {
    // Held as whole files, so that the caller can compare sizes first and bytes afterwards.
    std::string quorvel;
    std::string writer;
};

// `form` chooses how the rows are passed, not what is in them: an even one uses the header call
// with single texts, a multiple of 3 the braced cell row. With form 3 the header goes as a list
// and rows of three or more texts as three braced ones; with form 1 both go as lists.
Pages WriteBoth(const Script& script, int form)
{
    const auto& h = script.head;
    Quorvel page(h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], &FixedMoment);
    QuorvelWriter writer(h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], &FixedMoment);
    TempFolder folder;
    EXPECT_TRUE(writer.Open((folder / "writer.html").string()));
    for (const Call& call : script.calls) {
        // Views into the script's own strings, which outlive the calls; nothing is copied here.
        const std::vector<std::string_view> texts(call.texts.begin(), call.texts.end());
        const std::span<const std::string_view> list(texts);
        if (call.headline) {
            // The same rows from each form of the call.
            if (form % 2 == 0 && !texts.empty())
                EXPECT_EQ(writer.AddHeadlineRow(call.count, CString(texts[0]), texts.back()),
                    page.AddHeadlineRow(call.count, CString(texts[0]), texts.back()));
            else
                EXPECT_EQ(writer.AddHeadlineRow(call.count, list), page.AddHeadlineRow(call.count, list));
        } else {
            // Just the first three texts are passed in this form, to both classes alike, so rows
            // of more texts still compare.
            if (form % 3 == 0 && texts.size() >= 3)
                EXPECT_EQ(
                    writer.AddCellRow({texts[0], texts[1], texts[2]}), page.AddCellRow({texts[0], texts[1], texts[2]}));
            else
                EXPECT_EQ(writer.AddCellRow(list), page.AddCellRow(list));
        }
    }
    // The writer has been putting out its page during the calls and needs a Commit to give the
    // file its name, whereas Quorvel writes its whole page in the next line.
    EXPECT_TRUE(writer.Commit()) << writer.GetLastWriteError().message();
    EXPECT_TRUE(page.WriteToFile((folder / "quorvel.html").string()));
    return {ReadFile(folder / "quorvel.html"), ReadFile(folder / "writer.html")};
}

}  // namespace

TEST(WriterAgainstQuorvel, SameBytesForGeneratedCallSequences)
{
    // The long cases straddle an edge: with kBuffer + 64 the plain long texts have from kBuffer /
    // 2 + 32 to kBuffer + 64 bytes, so some fit in a buffer and some do not.
    struct Case {
        const char* what;
        // The number of scripts; fewer where a single page is large.
        int pages;
        int rows;
        int widest;
        std::size_t longest;  // texts up to this long, 0 for short ones only
    } cases[] = {
        {"short pages", 300, 6, 8, 0},
        {"many columns", 20, 10, 300, 0},
        {"pages of many buffers", 6, 6000, 6, 0},
        {"texts near a quarter of the buffer", 12, 12, 3, kBuffer / 4 + 64},
        {"texts longer than the buffer", 6, 6, 3, kBuffer + 64},
        {"texts past the encoder's window", 2, 3, 2, latin1::kWindow + 64},
    };
    // Runs on through the cases and does not start again: the first case takes seeds 1 to 300, the
    // second 301 to 320. A changed page count therefore shifts the scripts of the cases after it.
    unsigned seed = 1;
    for (const Case& c : cases) {
        for (int i = 0; i < c.pages; ++i, ++seed) {
            SCOPED_TRACE(testing::Message() << c.what << ", seed " << seed);
            // A new maker for each script, so that a seed named in a failure can be played again
            // without the ones before it; the form of the calls follows `i`.
            ScriptMaker maker(seed);
            const Pages pages = WriteBoth(maker.Make(c.rows, c.widest, c.longest), i);
            // Sizes first, for a short and readable message.
            ASSERT_EQ(pages.writer.size(), pages.quorvel.size());
            // Compared inside ASSERT_TRUE so that a failure does not print two pages of possibly
            // many buffers.
            ASSERT_TRUE(pages.writer == pages.quorvel);
        }
    }
}

TEST(WriterAgainstQuorvel, SameBytesOnADescriptor)
{
#ifdef _WIN32
    GTEST_SKIP() << "opens the descriptor with POSIX flags and checks it with fcntl";
#else
    // Generic over the page, as the same calls run on the writer here and on a Quorvel in
    // QuorvelBytes.
    const auto rows = [](auto& page) {
        EXPECT_EQ(page.AddHeadlineRow(2, "H1", "H2"), 2);
        EXPECT_EQ(page.AddCellRow("<a@b>", "\xC2\x85\xC3\xA9"), 2);
    };
    TempFolder folder;
    const int fd = open((folder / "writer.html").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    QuorvelWriter writer = SmallWriter();
    ASSERT_TRUE(writer.OpenDescriptor(fd));
    rows(writer);
    EXPECT_TRUE(writer.Commit());
    // F_GETFD fails with -1 on a closed descriptor. Commit must leave a descriptor it was given to
    // its owner, who closes it in the next line.
    EXPECT_NE(fcntl(fd, F_GETFD), -1) << "the caller's descriptor stays open";
    close(fd);
    EXPECT_EQ(ReadFile(folder / "writer.html"), QuorvelBytes(rows));
#endif
}

TEST(Writer, SecondHeadlineRowIsRefusedAndThePageGoesOn)
{
    TempFolder folder;
    QuorvelWriter writer = SmallWriter();
    ASSERT_TRUE(writer.Open((folder / "writer.html").string()));
    EXPECT_EQ(writer.AddHeadlineRow(2, "H1", "H2"), 2);
    EXPECT_EQ(writer.AddCellRow("a", "b"), 2);
    // A refusal and not a failure: the call returns 0, no error is recorded, and the next row goes
    // on with the two columns of the first header row.
    EXPECT_EQ(writer.AddHeadlineRow(1, "N"), 0);
    EXPECT_EQ(writer.AddCellRow("c", "d"), 2);
    ASSERT_TRUE(writer.Commit());
    EXPECT_FALSE(writer.GetLastWriteError());
    // The expected page is built without the refused call, so a single byte left by it would show.
    EXPECT_EQ(ReadFile(folder / "writer.html"), QuorvelBytes([](Quorvel& page) {
        page.AddHeadlineRow(2, "H1", "H2");
        page.AddCellRow("a", "b");
        page.AddCellRow("c", "d");
    }));
}

TEST(Writer, WithoutMailLinksCellTextsGoInAsGiven)
{
    TempFolder folder;
    QuorvelWriter writer = SmallWriter();
    ASSERT_TRUE(writer.Open((folder / "writer.html").string()));
    writer.AddHeadlineRow(3, "<h@x>", "b", "c");
    writer.AddCellRow("<a@b>", "<b>y</b>", "<>");
    // Changed in the middle of a page: the row before keeps its links, and the same three texts
    // after it go in as they are.
    writer.SetMailLinks(false);
    writer.AddCellRow("<a@b>", "<b>y</b>", "<>");
    ASSERT_TRUE(writer.Commit());
    const std::string bytes = ReadFile(folder / "writer.html");
    // The header cell shows its text unchanged although mail links are still on, so they concern
    // data rows alone.
    EXPECT_NE(bytes.find("<big><h@x><br>"), std::string::npos);
    // The quote and bracket at the start end the cell's opening tag, which ties the match to the
    // very beginning of the cell.
    EXPECT_NE(bytes.find("\"><a href=\"mailto:%20a@b\">a@b</a><br></td>"), std::string::npos);
    // The text has an angle bracket at each end, so it counts as a mail link, and the brackets
    // inside go as well: "<b>y</b>" becomes "by/b".
    EXPECT_NE(bytes.find("\"><a href=\"mailto:%20by/b\">by/b</a><br></td>"), std::string::npos);
    EXPECT_NE(bytes.find("\"><a@b><br></td>"), std::string::npos);
    EXPECT_NE(bytes.find("\"><b>y</b><br></td>"), std::string::npos);
    EXPECT_NE(bytes.find("\"><><br></td>"), std::string::npos);
}

// Each row's texts converted by the classic page's own conversion.
std::vector<std::string> ConvertedTexts(const std::vector<std::string>& texts)
{
    std::vector<std::string> converted;
    for (const std::string& text : texts) {
        // Room for the worst case comes first, since ConvertInto writes through a bare pointer. It
        // returns the end of what it wrote, and the distance from the start is the length to keep.
        std::string out(text.size() * latin1::kMostBytesPerByte, '\0');
        out.resize(static_cast<std::size_t>(latin1::ConvertInto(out.data(), text) - out.data()));
        converted.push_back(out);
    }
    return converted;
}

TEST(Writer, ConvertedRowsMakeThePageThatTheirTextsMakeWithoutMailLinks)
{
    // Both writers have three columns. The rows of no, one and four texts check that converted
    // texts are filled up or left out just as given ones are.
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> rows;
    } cases[] = {
        {"ASCII", {{"a", "b", "c"}, {"Row 1", "Row 1", "Row 1"}}},
        {"every form", {{"\xC3\xA9t\xC3\xA9", "\xCE\xB1\xD0\x96 \xE4\xB8\xAD", "\xC2\x85 \xF0\x9F\x98\x80"}}},
        {"bytes of no character", {{"\xFF\xC3", "\xE4\xB8", "\x80"}}},
        {"mail-link texts stay texts", {{"<a@b>", "<\xC3\xA9@x>", "<>"}}},
        {"fewer and more texts than columns", {{"x"}, {}, {"1", "2", "3", "4"}}},
        {"empty texts", {{"", "", ""}}},
        {"a row larger than the buffer", {{std::string(kBuffer, 'q'), std::string(kBuffer / 3, 'r') + "\xCE\xB1", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        QuorvelWriter converted = SmallWriter();
        QuorvelWriter given = SmallWriter();
        ASSERT_TRUE(converted.Open((folder / "converted.html").string()));
        ASSERT_TRUE(given.Open((folder / "given.html").string()));
        // Set for `given` alone: converted texts are not looked at for mail links, so "<a@b>" has
        // to come out as text on both pages.
        given.SetMailLinks(false);
        for (QuorvelWriter* writer : {&converted, &given})
            EXPECT_EQ(writer->AddHeadlineRow(3, "H\xC3\xA9", "<h@x>", "3"), 3);
        for (const std::vector<std::string>& row : c.rows) {
            // Must live until the row is added, since convertedViews points into these strings.
            const std::vector<std::string> texts = ConvertedTexts(row);
            const std::vector<std::string_view> convertedViews(texts.begin(), texts.end());
            const std::vector<std::string_view> givenViews(row.begin(), row.end());
            // The result is the number of columns, 3, even for a row with no texts or with four.
            EXPECT_EQ(converted.AddConvertedCellRow(convertedViews), 3);
            EXPECT_EQ(given.AddCellRow(givenViews), 3);
        }
        ASSERT_TRUE(converted.Commit());
        ASSERT_TRUE(given.Commit());
        EXPECT_EQ(ReadFile(folder / "converted.html"), ReadFile(folder / "given.html"));
    }
}

TEST(Writer, ConvertedRowsAreRefusedByAModernPageAndBeforeTheHeaderRow)
{
    TempFolder folder;
    const std::string_view texts[] = {"a", "b"};
    QuorvelWriter early = SmallWriter();
    ASSERT_TRUE(early.Open((folder / "early.html").string()));
    // Before the header row the call merely returns 0; the writer stays usable, as the same call
    // after the header row shows.
    EXPECT_EQ(early.AddConvertedCellRow(texts), 0);
    EXPECT_EQ(early.AddHeadlineRow(2, "H1", "H2"), 2);
    EXPECT_EQ(early.AddConvertedCellRow(texts), 2);
    EXPECT_TRUE(early.Commit());

    QuorvelWriter modern = SmallWriter();
    modern.SetStyle(PageStyle::Modern);
    ASSERT_TRUE(modern.Open((folder / "modern.html").string()));
    EXPECT_EQ(modern.AddHeadlineRow(2, "H1", "H2"), 2);
    // On a modern page the same 0 means a failure: the error is recorded, later rows are refused
    // and the page cannot be committed.
    EXPECT_EQ(modern.AddConvertedCellRow(texts), 0);
    EXPECT_EQ(modern.GetLastWriteError(), std::make_error_code(std::errc::operation_not_supported));
    EXPECT_EQ(modern.AddCellRow(texts), 0) << "the writer has failed";
    EXPECT_FALSE(modern.Commit());
    // There was no file before, so a refused Commit must not leave one under the name.
    EXPECT_FALSE(std::filesystem::exists(folder / "modern.html"));
}

TEST(Writer, FinishCompletesThePageAndOnlyCommitReplacesTheOldFile)
{
    TempFolder folder;
    const auto name = folder / "page.html";
    // An old file under the name makes visible at which call the new page takes its place.
    WriteFile(name, "old");
    QuorvelWriter writer = SmallWriter();
    ASSERT_TRUE(writer.Open(name.string()));
    writer.AddHeadlineRow(1, "H");
    ASSERT_TRUE(writer.Finish());
    // A repeated Finish is harmless, as is the repeated Commit below; the comparison at the end
    // shows that neither adds bytes.
    EXPECT_TRUE(writer.Finish());
    // After Finish the page is complete but still under its pending name.
    EXPECT_EQ(ReadFile(name), "old");
    ASSERT_TRUE(writer.Commit());
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(ReadFile(name), QuorvelBytes([](Quorvel& page) { page.AddHeadlineRow(1, "H"); }));
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"page.html"});
}

TEST(Writer, WithoutHeaderRowThePageIsTheFooterAlone)
{
    TempFolder folder;
    QuorvelWriter writer = SmallWriter();
    ASSERT_TRUE(writer.Open((folder / "page.html").string()));
    // Without columns there is nothing to put a cell in: the row is dropped with a 0, and this is
    // no error, as the Commit shows.
    EXPECT_EQ(writer.AddCellRow("ignored"), 0);
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadFile(folder / "page.html"), QuorvelBytes([](Quorvel&) {}));
}

// Pages written one after another through one stream are each the page a writer of its own
// writes, small or past many buffers, classic or modern, written in place or behind; once a page
// of the stream was written behind, the next is written behind from its start.
TEST(Writer, PagesOnOneStreamAreThePagesOfWritersOfTheirOwn)
{
    struct Case {
        const char* what;
        PageStyle style;
        bool behind;
        // Few rows stay within the buffer; tens of thousands fill it many times over, which is
        // what brings writing behind into play.
        int rows;
    } cases[] = {
        {"small classic pages", PageStyle::Classic, true, 3},
        {"large classic pages written in place", PageStyle::Classic, false, 40000},
        {"large classic pages written behind", PageStyle::Classic, true, 40000},
        {"large modern pages", PageStyle::Modern, true, 12000},
    };
    const std::string cell(90, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // Page `number` of the case, through `stream` or a buffer of its own; whether it was
        // written behind right after its header row.
        const auto write = [&](const std::string& name, int number, QuorvelWriter::Stream* stream) {
            // Offered once the output is open, to see it refused. It is declared before the writer
            // and so outlives it.
            QuorvelWriter::Stream another;
            QuorvelWriter writer
                = MakeWriter("T" + std::to_string(number), "A", "C", "", "L", "LT", "#C0C0C0", "#000000");
            // Has to come before Open. Without a stream passed in, the writer uses a buffer of its
            // own, and that page is the reference.
            if (stream != nullptr) {
                EXPECT_TRUE(writer.UseStream(*stream));
            }
            writer.SetStyle(c.style);
            writer.SetWritingBehind(c.behind);
            EXPECT_TRUE(writer.Open((folder / name).string()));
            EXPECT_FALSE(writer.UseStream(another)) << "the output is open already";
            writer.AddHeadlineRow(2, "H1", "H2 " + std::to_string(number));
            // Asked before any data row, while the page is still small, so true here means that
            // the stream carried the state over from an earlier page.
            const bool behindFromStart = writer.IsWritingBehind();
            for (int row = 0; row < c.rows; ++row)
                writer.AddCellRow(cell, std::to_string(row * number) + "\xC3\xA9");
            EXPECT_TRUE(writer.Commit()) << writer.GetLastWriteError().message();
            return behindFromStart;
        };
        // One stream for three pages in turn; each writer is gone before the next one takes it,
        // and the stream outlives them.
        QuorvelWriter::Stream stream;
        bool writtenBehind = false;
        for (int number = 1; number <= 3; ++number) {
            SCOPED_TRACE(number);
            const std::string own = "own-" + std::to_string(number) + ".html";
            const std::string shared = "shared-" + std::to_string(number) + ".html";
            write(own, number, nullptr);
            const bool behindFromStart = write(shared, number, &stream);
            EXPECT_EQ(ReadFile(folder / shared), ReadFile(folder / own));
            // Checked for classic pages alone; a modern page is written behind for its style.
            if (c.style == PageStyle::Classic) {
                EXPECT_EQ(behindFromStart, writtenBehind);
            }
            // The limit of 100 merely tells the 3 rows from the large pages. For large classic
            // pages written behind, the values expected at the start of pages 1, 2 and 3 are
            // false, true, true; for small ones they stay false.
            writtenBehind = c.behind && c.rows > 100;
        }
    }
}

// Calls in an order a stream cannot follow: each fails the writer, and nothing is committed.
TEST(Writer, MisorderedCallsFailAndCommitNothing)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing. Each makes its calls
        // and checks their results; the loop then checks what they have in common.
        void (*calls)(QuorvelWriter& writer, const std::string& name);
        std::errc error;
    } cases[] = {
        {"a header row before Open",
            [](QuorvelWriter& w, const std::string& name) {
                EXPECT_EQ(w.AddHeadlineRow(1, "H"), 0);
                // The name is good, but the writer has failed already and does not recover by
                // being opened.
                EXPECT_FALSE(w.Open(name));
            },
            std::errc::bad_file_descriptor},
        {"Commit before Open", [](QuorvelWriter& w, const std::string&) { EXPECT_FALSE(w.Commit()); },
            std::errc::bad_file_descriptor},
        {"a second Open",
            [](QuorvelWriter& w, const std::string& name) {
                EXPECT_TRUE(w.Open(name));
                // The second Open spoils the first one too: the header row after it is refused,
                // and the page is not committed.
                EXPECT_FALSE(w.Open(name));
                EXPECT_EQ(w.AddHeadlineRow(1, "H"), 0);
            },
            std::errc::device_or_resource_busy},
        {"a row after Finish",
            [](QuorvelWriter& w, const std::string& name) {
                EXPECT_TRUE(w.Open(name));
                EXPECT_EQ(w.AddHeadlineRow(1, "H"), 1);
                EXPECT_TRUE(w.Finish());
                // Finish has closed the page, so a row can no longer go in before the footer.
                EXPECT_EQ(w.AddCellRow("late"), 0);
            },
            std::errc::bad_file_descriptor},
        {"a negative descriptor", [](QuorvelWriter& w, const std::string&) { EXPECT_FALSE(w.OpenDescriptor(-1)); },
            std::errc::bad_file_descriptor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string name = (folder / "page.html").string();
        WriteFile(name, "old");
        QuorvelWriter writer = SmallWriter();
        c.calls(writer, name);
        // A further Commit, in the case of an early one the second, must fail and must leave the
        // first cause in GetLastWriteError.
        EXPECT_FALSE(writer.Commit());
        EXPECT_EQ(writer.GetLastWriteError(), std::make_error_code(c.error));
        EXPECT_EQ(writer.AddCellRow("x"), 0);
        EXPECT_EQ(ReadFile(name), "old");
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"page.html"});
    }
}

TEST(Writer, AbandonedPageLeavesTheOldFile)
{
    TempFolder folder;
    const std::string name = (folder / "page.html").string();
    WriteFile(name, "old");
    {
        QuorvelWriter writer = SmallWriter();
        ASSERT_TRUE(writer.Open(name));
        writer.AddHeadlineRow(1, "H");
        // Even at 16 bytes a row these would fill one buffer, and with its markup a row takes
        // more, so part of the page has gone to the pending file before it is abandoned.
        for (std::size_t row = 0; row < kBuffer / 16; ++row)
            writer.AddCellRow("row");
        // Even a finished page counts as abandoned when the writer is destroyed without a Commit.
        ASSERT_TRUE(writer.Finish());
    }
    EXPECT_EQ(ReadFile(name), "old");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"page.html"});
}

// A write that fails, early or after many buffers: the old file stays, later rows write nothing.
#ifdef _WIN32
class WriteFailure : public testing::Test { };
#else
class WriteFailure : public testing::Test {
protected:
    // Runs also when an ASSERT has left the test early. The limit and the signal setting belong to
    // the whole process and would otherwise strike the tests that follow.
    void TearDown() override { RestoreFileSize(); }
    void RestoreFileSize()
    {
        setrlimit(RLIMIT_FSIZE, &m_fileSizeLimit);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    void LimitFileSize(rlim_t bytes)
    {
        // The limits in force are kept first, for RestoreFileSize to put back.
        getrlimit(RLIMIT_FSIZE, &m_fileSizeLimit);
        std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the process
        rlimit limit = m_fileSizeLimit;
        // The soft limit alone is lowered. A hard limit lowered by an ordinary process could not
        // be raised again.
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }

private:
    // Values for a test that never calls LimitFileSize: restoring then asks for no limit.
    rlimit m_fileSizeLimit{RLIM_INFINITY, RLIM_INFINITY};
};
#endif

TEST_F(WriteFailure, LeavesNothingCommitted)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/full and no file size limit";
#else
    // The rows follow the size needed: one row may wait in the buffer until Commit, while 40000
    // rows make the failure come up on the way.
    struct Case {
        const char* what;
        int rows;
        std::errc error;
    } cases[] = {
        {"/dev/full, small page", 1, std::errc::no_space_on_device},
        {"/dev/full, page of many buffers", 40000, std::errc::no_space_on_device},
        {"descriptor open for reading", 1, std::errc::bad_file_descriptor},
        {"file past the size limit", 40000, std::errc::file_too_large},
        {"folder that does not exist", 1, std::errc::no_such_file_or_directory},
    };
    // A modern page is written behind, on a thread of its own: its failures are the same.
    for (const PageStyle style : {PageStyle::Classic, PageStyle::Modern})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(style == PageStyle::Modern ? "modern" : "classic");
            TempFolder folder;
            const std::string name = (folder / "page.html").string();
            WriteFile(name, "old");
            // The start of this label selects the way the output is opened below, so rewording a
            // label can change what its case does.
            const std::string what = c.what;
            QuorvelWriter writer = SmallWriter();
            writer.SetStyle(style);
            int fd = -1;
            if (what.starts_with("/dev/full")) {
                fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
                ASSERT_TRUE(writer.OpenDescriptor(fd));
            } else if (what.starts_with("descriptor")) {
                // The descriptor is on the old file itself, open for reading, so the writes fail
                // and "old" must still be in it.
                fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_TRUE(writer.OpenDescriptor(fd));
            } else if (what.starts_with("file")) {
                // Set after the old file was written. Two buffers get through, so the failure
                // comes when the page is well under way.
                LimitFileSize(2 * kBuffer);
                ASSERT_TRUE(writer.Open(name));
            } else {
                // Open itself fails here, and the calls below go on regardless, as from a caller
                // that looks at the result of Commit alone.
                EXPECT_FALSE(writer.Open((folder / "missing" / "page.html").string()));
            }
            // The result is left unchecked: depending on the case the failure has already happened
            // or is still to come.
            writer.AddHeadlineRow(2, "H1", "H2");
            // A modern page's rows take fewer bytes: as many bytes take more of them.
            const int rows = style == PageStyle::Modern && c.rows > 1 ? 10 * c.rows : c.rows;
            int written = 0;
            for (int row = 0; row < rows; ++row)
                written += writer.AddCellRow("a", "b") > 0 ? 1 : 0;
            // For one row the bound is 2 and cannot be missed, because a row still waiting in the
            // buffer may rightly count as written. For the large pages it means that at least one
            // row was refused.
            EXPECT_LT(written, std::max(rows, 2)) << "rows after the failure write nothing";
            EXPECT_FALSE(writer.Commit());
            EXPECT_EQ(writer.GetLastWriteError(), std::make_error_code(c.error));
            // OpenDescriptor leaves closing to the caller; in the cases opened by name there is no
            // descriptor here.
            if (fd >= 0)
                close(fd);
            // Done in each round, since TearDown comes after the last case and the next ones must
            // write without the limit.
            RestoreFileSize();
            EXPECT_EQ(ReadFile(name), "old");
            EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"page.html"});
        }
#endif
}

TEST_F(WriteFailure, CommitThatCannotReplaceTheTargetLeavesItAsItIs)
{
    TempFolder folder;
    const auto name = folder / "page.html";
    QuorvelWriter writer = SmallWriter();
    ASSERT_TRUE(writer.Open(name.string()));
    writer.AddHeadlineRow(1, "H");
    // Finish succeeds, so the failure below belongs to the replacement alone.
    ASSERT_TRUE(writer.Finish());
    // A folder with something in it has taken the name meanwhile: no file can replace it.
    std::filesystem::create_directory(name);
    // With something in it, the folder cannot be taken for an empty one and removed to make room.
    WriteFile(name / "kept", "kept");
    EXPECT_FALSE(writer.Commit());
    EXPECT_TRUE(writer.GetLastWriteError());
    // A second try fails as well, and by now the listing below must not show a pending file.
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(ReadFile(name / "kept"), "kept");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"page.html"});
}

#ifndef _WIN32
// Written behind, on a thread of its own, a stream holds the same bytes as written in place,
// whatever the pieces: rows that fit, rows too large for a buffer, bytes past many buffers.
TEST(StreamBufferBehind, SameBytesAsWrittenInPlace)
{
    // The values of mt19937 are fixed by the standard and are reduced with % here, so the pieces
    // are the same on every platform.
    std::mt19937 random(18);
    std::vector<std::string> pieces;
    std::size_t total = 0;
    while (total < 12 * StreamBuffer::kCapacity) {
        // One piece in eight can be as long as just under two buffers; the others have fewer than
        // 200 bytes, and 0 is possible.
        const std::size_t size = random() % 8 == 0 ? random() % (2 * StreamBuffer::kCapacity) : random() % 200;
        std::string piece(size, '\0');
        for (char& c : piece)
            c = static_cast<char>('a' + random() % 26);
        total += size;
        pieces.push_back(std::move(piece));
    }
    TempFolder folder;
    // Written in place (-1), or behind after as many buffers written in place.
    const auto write = [&](const char* name, int behind) {
        const std::string path = (folder / name).string();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        {
            // The buffer is gone before the descriptor is closed, so nothing can still be writing
            // to it.
            StreamBuffer buffer;
            buffer.SetDescriptor(fd);
            if (behind >= 0)
                buffer.WriteBehindFromNow(static_cast<std::size_t>(behind));
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                // Even pieces try the row calls, odd ones go through PutTemplate. BeginRow returns
                // null when it cannot offer the room, and the piece then goes through PutTemplate
                // as well.
                char* at = i % 2 == 0 ? buffer.BeginRow(pieces[i].size(), 0) : nullptr;
                if (at != nullptr) {
                    std::memcpy(at, pieces[i].data(), pieces[i].size());
                    // EndRow is told where the row ended, so the bytes must be in place before it.
                    buffer.EndRow(at + pieces[i].size());
                } else {
                    buffer.PutTemplate(pieces[i]);
                }
            }
            EXPECT_TRUE(buffer.Flush());
            EXPECT_FALSE(buffer.GetError());
        }
        close(fd);
        return ReadFile(path);
    };
    const std::string inPlace = write("in-place", -1);
    EXPECT_EQ(inPlace.size(), total);
    EXPECT_EQ(write("behind", 0), inPlace);
    // Changing over after three buffers must neither lose bytes nor let later ones overtake those
    // written in place.
    EXPECT_EQ(write("behind-after-three", 3), inPlace);
}

// Bytes handed on to be written behind are told written, or failed, up to a mark: a failure of
// a later descriptor's bytes is not the earlier ones'.
TEST(StreamBufferBehind, HandedBytesAreToldUpToTheirMark)
{
    TempFolder folder;
    const std::string path = (folder / "first").string();
    const int good = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(good, 0);
    ASSERT_GE(full, 0);
    const std::string piece(1000, 'x');
    {
        StreamBuffer buffer;
        buffer.WriteBehindFromNow();
        const auto give = [&](int fd, std::size_t bytes) {
            // The descriptor changes within one stream; bytes handed on for the first must still
            // go to the first.
            buffer.SetDescriptor(fd);
            for (std::size_t put = 0; put < bytes; put += piece.size())
                buffer.PutTemplate(piece);
            // The first bytes go well; the second may be seen failing on their way already.
            EXPECT_TRUE(buffer.Hand() || fd == full);
            // Taken after Hand, so the mark stands behind the bytes just put in.
            return buffer.Mark();
        };
        const std::uint64_t first = give(good, 3 * StreamBuffer::kCapacity);
        const std::uint64_t second = give(full, 3 * StreamBuffer::kCapacity);
        EXPECT_GT(second, first);
        // The later mark is waited for first. The failure is known by then, and the wait for the
        // earlier mark must still report success.
        EXPECT_EQ(buffer.WaitFor(second), std::make_error_code(std::errc::no_space_on_device));
        EXPECT_FALSE(buffer.WaitFor(first)) << "the first bytes were written";
        EXPECT_FALSE(buffer.Hand()) << "the failure is the stream's";
    }
    close(good);
    close(full);
    // The loop in `give` puts whole pieces until the size is reached, so the size is rounded up:
    // 2500 bytes asked for would give (2500 + 999) / 1000 * 1000 = 3000.
    EXPECT_EQ(ReadFile(path).size(), (3 * StreamBuffer::kCapacity + piece.size() - 1) / piece.size() * piece.size());
}

// Waiting for written pieces, however far behind the starting side lets the thread be and
// however much longer it waits once it waits: when the wait ends, at least the pieces waited for
// are in the file, and the file ends as the pieces in order.
TEST(WriteBehind, WaitsAtLeastForThePiecesAskedFor)
{
    struct Case {
        const char* what;
        std::uint64_t behind;  // pieces left to the thread after each start
        std::uint64_t longer;  // further pieces waited for once a wait is needed
    } cases[] = {
        {"each piece waited for", 0, 0},
        {"two behind, no longer", 2, 0},
        {"two behind, until one is left", 2, 1},
        {"five behind, until none is left", 5, 5},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The label is the file's name too, and O_EXCL refuses an existing file, so labels must
        // differ and be valid as names.
        const std::string path = (folder / c.what).string();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // Declared before the WriteBehind and left unchanged, so the bytes stay in place while the
        // thread is at work. Sizes go from 1 to 6001 bytes and the letter changes with each piece,
        // which makes a wrong order visible.
        std::vector<std::string> pieces;
        for (int i = 0; i < 200; ++i)
            pieces.push_back(std::string(1 + i % 7 * 1000, static_cast<char>('a' + i % 26)));
        std::string expected;
        {
            WriteBehind behind;
            std::size_t sizeBefore = 0;  // of the pieces before the one started last
            // The file size at which a piece is complete; index 0 belongs to piece number 1.
            std::vector<std::size_t> ends;
            for (const std::string& piece : pieces) {
                behind.Start(fd, piece);
                ends.push_back(sizeBefore + piece.size());
                sizeBefore += piece.size();
                const std::uint64_t started = behind.Started();
                if (started <= c.behind)
                    continue;
                // With two behind and one longer, after the fifth start: awaited is 5 - 2 = 3, the
                // call is WaitUntil(3, 4), and the file must reach ends[2], the end of the third
                // piece.
                const std::uint64_t awaited = started - c.behind;
                EXPECT_FALSE(behind.WaitUntil(awaited, std::min(started, awaited + c.longer)));
                struct stat file { };
                ASSERT_EQ(fstat(fd, &file), 0);
                // At least and not exactly: the thread may be further on by the time the size is
                // read.
                EXPECT_GE(static_cast<std::size_t>(file.st_size), ends[awaited - 1]);
            }
            // Waits for the last pieces too, which the loop leaves to the thread where `behind` is
            // above 0.
            EXPECT_FALSE(behind.WaitUntil(behind.Started()));
        }
        close(fd);
        for (const std::string& piece : pieces)
            expected += piece;
        EXPECT_EQ(ReadFile(path), expected);
    }
}

// A failure is told to a wait for the pieces it is one of, not to one for earlier pieces, even
// when that wait lasted until the failed piece was over.
TEST(WriteBehind, FailureIsToldOnlyToWaitsForItsPiece)
{
    TempFolder folder;
    const std::string path = (folder / "good").string();
    const int good = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(good, 0);
    ASSERT_GE(full, 0);
    const std::string piece(5000, 'x');
    {
        WriteBehind behind;
        for (int i = 0; i < 3; ++i)
            behind.Start(good, piece);
        // The pieces are counted from 1 across descriptors: 1 to 3 go to the good file, 4 to the
        // full device, 5 to the good file again.
        behind.Start(full, piece);
        behind.Start(good, piece);
        // May wait until piece 5 is over, but answers for pieces 1 to 3 alone.
        EXPECT_FALSE(behind.WaitUntil(3, 5)) << "the failure is the fourth piece's";
        EXPECT_EQ(behind.WaitUntil(4), std::make_error_code(std::errc::no_space_on_device));
        // Piece 5 has a good descriptor, yet it comes after the failure: the wait gives the cause
        // of piece 4.
        EXPECT_EQ(behind.WaitUntil(5, 5), std::make_error_code(std::errc::no_space_on_device));
    }
    close(good);
    close(full);
    // Pieces 1 to 3 make 3 * 5000 = 15000 bytes; 20000 would mean that piece 5 was written after
    // all.
    EXPECT_EQ(ReadFile(path).size(), 3 * piece.size()) << "nothing is written after the failure";
}

// A failed write is told the same way written in place and written behind: at the latest by
// `Flush`, with the first failure's cause, and nothing is written after it.
TEST(StreamBufferBehind, FailsAsWrittenInPlace)
{
    struct Case {
        const char* what;
        const char* path;
        int flags;
        std::errc error;
    } cases[] = {
        {"full device", "/dev/full", O_WRONLY, std::errc::no_space_on_device},
        {"descriptor open for reading", "/dev/null", O_RDONLY, std::errc::bad_file_descriptor},
    };
    const std::string piece(1000, 'x');
    for (const Case& c : cases)
        for (const bool behind : {false, true}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(behind ? "behind" : "in place");
            const int fd = open(c.path, c.flags | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            {
                StreamBuffer buffer;
                buffer.SetDescriptor(fd);
                if (behind)
                    buffer.WriteBehindFromNow();
                // Eight buffers, so that a write fails long before Flush; PutTemplate is called on
                // regardless, as its caller learns of the failure later.
                for (std::size_t put = 0; put < 8 * StreamBuffer::kCapacity; put += piece.size())
                    buffer.PutTemplate(piece);
                EXPECT_FALSE(buffer.Flush());
                EXPECT_EQ(buffer.GetError(), std::make_error_code(c.error));
                buffer.PutTemplate(piece);
                // Flushing again must not clear the failure, even with new bytes put in between.
                EXPECT_FALSE(buffer.Flush()) << "a later flush still fails";
            }
            close(fd);
        }
}
#endif
