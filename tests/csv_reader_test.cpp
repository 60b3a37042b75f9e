/*
 * Checks the classes that take CSV text apart, CsvReader, DelimiterSearch and LeadingLines, with
 * tables of inputs and with random text from fixed seeds, mostly feeding one input in chunks of
 * several sizes and expecting the same outcome. Helpers gather what a reader hands its sink into a
 * Result or a MarkedResult, which the tests then compare whole. The calls follow one order:
 * settings first, then Feed while it returns true, then Finish, then the getters that tell how the
 * reading ended. The last two tests run the same input with and without an optional way of
 * delivery, and count how often that way was used.
 */
#include "CsvReader.h"
#include "DelimiterSearch.h"
#include "LeadingLines.h"
#include "TextScan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using Records = std::vector<std::vector<std::string>>;

// What one reading gave, comparable as a whole: the records, the line each begins on, whether
// Finish succeeded, and the line of a quote left open, with 0 for none.
struct Result {
    Records records;
    std::vector<std::uint64_t> lines;
    bool finished = false;
    std::uint64_t unclosedQuoteLine = 0;

    friend bool operator==(const Result&, const Result&) = default;
};

// Feeds `input` in pieces of `piece` bytes (0: all at once), so that every case also runs with
// its fields, quotes, CRLFs and byte-order mark split between chunks.
Result Read(const std::string& input, std::size_t piece, char delimiter = ',')
{
    Result result;
    CsvReader reader(
        [&](CsvReader::Record fields, std::uint64_t line) {
            // The fields are copied into strings here because they may point into the chunk, which
            // the loop below overwrites as soon as Feed returns.
            result.records.emplace_back(fields.begin(), fields.end());
            result.lines.push_back(line);
            return true;
        },
        delimiter);
    // The step is 0 only for an empty input read at once, and then the loop does not run at all,
    // so it cannot spin. An empty input thus reaches Finish without a single Feed.
    const std::size_t step = piece == 0 ? input.size() : piece;
    for (std::size_t at = 0; at < input.size(); at += step) {
        // A copy that is overwritten and dies after the call, so that a view kept too long
        // reads other bytes.
        std::string chunk = input.substr(at, step);
        EXPECT_TRUE(reader.Feed(chunk));
        chunk.assign(chunk.size(), '~');
    }
    // Finish comes before the question about the quote: only the end of the input shows that an
    // open quote will not be closed by a later chunk.
    result.finished = reader.Finish();
    result.unclosedQuoteLine = reader.GetUnclosedQuoteLine();
    return result;
}

// The same input cut once at every place.
Result ReadInTwo(const std::string& input, std::size_t cut)
{
    Result result;
    CsvReader reader([&](CsvReader::Record fields, std::uint64_t line) {
        result.records.emplace_back(fields.begin(), fields.end());
        result.lines.push_back(line);
        return true;
    });
    // A cut at 0 or at the end of the input makes one of the two chunks empty, so this also checks
    // that feeding nothing changes nothing. The cut must not exceed the size of the input, or
    // substr throws.
    for (std::string chunk : {input.substr(0, cut), input.substr(cut)}) {
        EXPECT_TRUE(reader.Feed(chunk));
        chunk.assign(chunk.size(), '~');
    }
    result.finished = reader.Finish();
    result.unclosedQuoteLine = reader.GetUnclosedQuoteLine();
    return result;
}

}  // namespace

TEST(CsvReader, ReadsRecordsInAnyChunking)
{
    // `lines` holds the line each record begins on, blank lines and breaks inside quotes counted:
    // "a\n\nb\n" gives 1 and 3. A case that leaves out `unclosedQuoteLine` keeps its 0 and is
    // expected to finish.
    struct Case {
        const char* name;
        std::string input;
        Records records;
        std::vector<std::uint64_t> lines;
        std::uint64_t unclosedQuoteLine = 0;
    } cases[] = {
        {"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"no final line break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"CRLF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"empty input", "", {}, {}},
        {"only a line break", "\n", {}, {}},
        {"empty line inside", "a\n\nb\n", {{"a"}, {"b"}}, {1, 3}},
        {"two line breaks at the end", "a\n\n", {{"a"}}, {1}},
        {"blank lines at the start, between and at the end", "\na,b\n\n1,2\n\n", {{"a", "b"}, {"1", "2"}}, {2, 4}},
        {"blank lines ended by CR", "\r\ra\r\r", {{"a"}}, {3}},
        {"blank lines ended by CRLF", "\r\n\r\na\r\n\r\n", {{"a"}}, {3}},
        {"a line of one delimiter is not blank", ",\n", {{"", ""}}, {1}},
        {"a quoted empty field is not blank", "\"\"\n\n", {{""}}, {1}},
        {"a line of spaces is not blank", " \n", {{" "}}, {1}},
        {"blank line inside quotes stays", "\"a\n\nb\"\n", {{"a\n\nb"}}, {1}},
        {"trailing comma", "a,\nb,", {{"a", ""}, {"b", ""}}, {1, 2}},
        {"only commas", ",,\n", {{"", "", ""}}, {1}},
        {"quoted comma and quotes", "\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}, {1}},
        {"empty quoted field", "\"\",x,\"\"\n", {{"", "x", ""}}, {1}},
        {"a quote alone", "\"\"\"\"\n", {{"\""}}, {1}},
        {"fields before and after quotes written twice", "ab,cd,\"e\"\"f\",gh,\"i\"\"j\"\"k\"\nxy,\"z\"\"\"\n",
            {{"ab", "cd", "e\"f", "gh", "i\"j\"k"}, {"xy", "z\""}}, {1, 2}},
        {"quotes written twice over lines, fields around", "a,\"b\"\"\r\nc\",d,\"\"\"\"\ne\n",
            {{"a", "b\"\nc", "d", "\""}, {"e"}}, {1, 3}},
        {"quoted at the end without line break", "a,\"b c\"", {{"a", "b c"}}, {1}},
        {"line breaks inside quotes", "\"l1\r\nl2\rl3\nl4\",z\nnext\n", {{"l1\nl2\nl3\nl4", "z"}, {"next"}}, {1, 5}},
        {"quoted CR before the closing quote", "\"a\r\",b\n", {{"a\n", "b"}}, {1}},
        {"CR line ends", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"lone CR outside quotes", "a\rb,c\r\nd\n", {{"a"}, {"b", "c"}, {"d"}}, {1, 2, 3}},
        {"every kind of line end", "a\r\nb\rc\nd", {{"a"}, {"b"}, {"c"}, {"d"}}, {1, 2, 3, 4}},
        {"CR, then CRLF, is two line ends", "a\r\r\nb\n", {{"a"}, {"b"}}, {1, 3}},
        {"lone CR after a closing quote", "\"a\"\rb\r", {{"a"}, {"b"}}, {1, 2}},
        {"CRLF after a closing quote", "\"a\"\r\nb\n", {{"a"}, {"b"}}, {1, 2}},
        {"quote inside an unquoted field", "ab\"c,d\"\n", {{"ab\"c", "d\""}}, {1}},
        {"text after a closing quote", "\"ab\"c,d\n", {{"abc", "d"}}, {1}},
        {"space after a closing quote", "\"a\" ,b\n", {{"a ", "b"}}, {1}},
        {"byte-order mark is the decoder's, and data here", "\xEF\xBB\xBF", {{"\xEF\xBB\xBF"}}, {1}},
        {"part of a byte-order mark is data", "\xEF\xBBx\n\xEF\n", {{"\xEF\xBBx"}, {"\xEF"}}, {1, 2}},
        {"byte-order mark later is data", "a\n\xEF\xBB\xBF\n", {{"a"}, {"\xEF\xBB\xBF"}}, {1, 2}},
        {"UTF-8 and zero bytes", std::string("Zo\xC3\xAB,\0x\n", 8), {{"Zo\xC3\xAB", std::string("\0x", 2)}}, {1}},
        {"quote never closed", "a\n\"b\nc,d\n", {{"a"}}, {1}, 2},
        {"quote never closed after a CR", "x,\"y\r", {}, {}, 1},
        {"quote never closed, opened on the record's second line", "\"\n\",\"", {}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An open quote is the one reason for Finish to fail in this table, so `finished` follows
        // from the line of the quote. The record holding that quote is not among the expected
        // ones, though complete records before it are.
        const Result expected{c.records, c.lines, c.unclosedQuoteLine == 0, c.unclosedQuoteLine};
        for (std::size_t piece : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "pieces of " << piece);
            EXPECT_EQ(Read(c.input, piece), expected);
        }
        for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "cut at " << cut);
            EXPECT_EQ(ReadInTwo(c.input, cut), expected);
        }
    }
}

TEST(CsvReader, ReadsEveryDelimiterAsItReadsCommas)
{
    // Written with commas, which each case turns into its delimiter.
    struct Case {
        const char* name;
        std::string input;
        Records records;
    } cases[] = {
        {"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        {"quoted delimiter and quotes", "\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}},
        {"empty fields", ",,\n,\"\",", {{"", "", ""}, {"", "", ""}}},
        {"text after a closing quote", "\"a\" ,b\r\n", {{"a ", "b"}}},
        {"fields across chunks", "abcdefghijkl,mnopqrstuvwxyz\r" + std::string(20, 'z'),
            {{"abcdefghijkl", "mnopqrstuvwxyz"}, {std::string(20, 'z')}}},
    };
    for (const char delimiter : {',', ';', '\t', '|', ':', '#'}) {
        SCOPED_TRACE(testing::Message() << "delimiter " << static_cast<int>(delimiter));
        // Turns the commas of an input into the delimiter, and those of the expected fields too,
        // since a quoted one is data: under a semicolon, "x,y" in quotes must come back as x;y.
        // The text is taken by value, so the table stays as it is for the next delimiter.
        const auto with = [delimiter](std::string text) {
            for (char& c : text)
                c = c == ',' ? delimiter : c;
            return text;
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Records expected = c.records;
            for (auto& record : expected)
                for (auto& field : record)
                    field = with(field);
            for (std::size_t piece : {0, 1, 3, 7})
                EXPECT_EQ(Read(with(c.input), piece, delimiter).records, expected);
        }
    }
    // Under another delimiter, a comma is data.
    EXPECT_EQ(Read("a,b;\"c;d\",e\n", 0, ';').records, (Records{{"a,b", "c;d,e"}}));
    EXPECT_EQ(Read("a,b\tc|d\n", 0, '\t').records, (Records{{"a,b", "c|d"}}));
}

TEST(CsvReader, LineNumbersCountEveryKindOfLineBreak)
{
    // Record 2 begins after a quoted field that spans three lines, each ended differently.
    const Result result = Read("h,\"1\r\n2\r3\n4\"\n"
                               "x,y\r\n\n"
                               "\"z\"\n",
        0);
    EXPECT_EQ(result.lines, (std::vector<std::uint64_t>{1, 5, 7}));  // the blank line 6 is no record

    // The line of the next byte, as an error in the input found after it names it.
    struct Case {
        std::string input;
        std::uint64_t line;
    } cases[] = {
        {"", 1},
        {"a,b", 1},
        {"a\n", 2},
        {"a\r", 2},
        {"a\r\n", 2},
        {"\n\r\n\r", 4},
        {"\"x\r", 2},
        {"\"x\r\ny\n\ry\"\rz,", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        CsvReader reader([](CsvReader::Record, std::uint64_t) { return true; });
        for (const char byte : c.input)
            EXPECT_TRUE(reader.Feed(std::string(1, byte)));
        EXPECT_EQ(reader.GetLine(), c.line);
    }
}

TEST(CsvReader, LinesCountFromTheFirstLineGivenAndTheSinkSeesWhereARecordEnds)
{
    // Lines above the text were not read: the first record is on line 4.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;  // first and last line of each record
    // The sink asks the reader for its line but is made before the reader exists, so it goes
    // through a pointer. That has to be set before the first Feed, which may call the sink.
    CsvReader* current = nullptr;
    CsvReader reader(
        [&](CsvReader::Record, std::uint64_t line) {
            spans.emplace_back(line, current->GetLine());
            return true;
        },
        ',', 4);
    current = &reader;
    EXPECT_TRUE(reader.Feed("a,b\n\"x\ny\",z\r\n\nlast"));
    EXPECT_TRUE(reader.Finish());
    EXPECT_EQ(spans, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{4, 4}, {5, 6}, {8, 8}}));
}

TEST(CsvReader, StopsWhenTheSinkSaysSo)
{
    std::vector<std::string> seen;
    CsvReader reader([&](CsvReader::Record fields, std::uint64_t) {
        seen.emplace_back(fields[0]);
        // The second record makes the size 2, so the sink returns false there, and neither the
        // rest of that chunk nor later text may reach it.
        return seen.size() < 2;
    });
    EXPECT_FALSE(reader.Feed("a\nb\nc\nd"));
    // A stop is final: later calls to Feed and Finish fail too. The record the sink refused still
    // counts, hence 2, and the quote line stays 0, which tells this stop from an open quote.
    EXPECT_FALSE(reader.Feed("e\n"));
    EXPECT_FALSE(reader.Finish());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(reader.GetRecordCount(), 2u);
    EXPECT_EQ(reader.GetUnclosedQuoteLine(), 0u);
}

TEST(CsvReader, RecordLongerThanManyChunksArrivesWhole)
{
    std::string field(100000, 'x');
    // The comma lies inside the quotes, so it must stay data even though the field is spread over
    // many chunks of 4096 bytes. The second field is cut from before it and holds only x.
    field[50000] = ',';
    const std::string input = "\"" + field + "\"," + field.substr(0, 99) + "\n";
    const Result result = Read(input, 4096);
    // An ASSERT, not an EXPECT, since the next line reads the first record and must not run when
    // there is none.
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0], (std::vector<std::string>{field, field.substr(0, 99)}));
}

TEST(DelimiterSearch, TakesTheOneThatSplitsTheFirstRecordsAlike)
{
    // Agreement between records counts before the number of fields. In "a,b,c;d\n1,2;3\n4,5;6\n"
    // commas give 3, 2 and 2 fields but semicolons give 2 each time, so the semicolon is taken.
    // Where nothing decides, as in "a;b|c\n", the answer is the comma.
    struct Case {
        const char* name;
        std::string input;
        char delimiter;
    } cases[] = {
        {"empty", "", ','},
        {"one column", "name\nx;y;z\n", ','},
        {"comma", "a,b,c\n", ','},
        {"semicolon", "a;b;c\n1,5;2,5;3\n", ';'},
        {"tab", "a\tb\n", '\t'},
        {"bar", "a|b|c|d", '|'},
        {"more fields in a lone record", "a,b;c;d\n", ';'},
        {"tie goes to comma", "a;b|c\n", ','},
        {"tie with comma goes to comma", "a,b;c\n", ','},
        {"the one the records agree on", "a;b\n1,2,3,4,5\n1;2\n", ';'},
        {"agreeing beats more fields", "a,b,c;d\n1,2;3\n4,5;6\n", ';'},
        {"a comma in text loses to a semicolon that agrees", "Artikel;Preis, netto\nTee;3,50\nKaffee;4,20\n", ';'},
        {"a comma between digits", "a;b,c\n1;2,5\n", ';'},
        {"commas alone stay commas", "a, b\n1, 2\n", ','},
        {"short records still agree more", "a\tb,c\tx\n1\t2\n", '\t'},
        {"blank lines are no records", "\n\r\n\ra|b\n\n\n1|2\n", '|'},
        {"a lone CR ends a record", "a;b\r1,2,3\r", ';'},
        {"inside quotes does not count", "\"a;b;c\",d\n", ','},
        {"quoted first record", "\"id\",\"note; a; b\"\n\"1\",\"x\"\n", ','},
        {"a quote after any candidate opens a field", "x;\"a,b,c\"\n", ';'},
        {"a quoted line break stays in the record", "\"x\ny\";b;c\nd,e,f,g,h\n", ';'},
        {"doubled quotes stay inside", "\"a\"\";\"\";b\",c\n", ','},
        {"a quote inside an unquoted field is text", "a\"b;c;d\n", ';'},
        {"text after a closing quote", "\"a\" ;b\n", ';'},
        {"quote never closed", "\"a,b,c", ','},
        {"line never ended", "a;b;c", ';'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
            SCOPED_TRACE(piece);
            DelimiterSearch search;
            // One more than the size keeps the step above 0 and takes the whole input in one go.
            // For an empty input nothing is fed, and the search must still answer with a comma.
            const std::size_t step = piece == 0 ? c.input.size() + 1 : piece;
            bool done = false;
            // Here true from Feed means that the search has seen enough, the reverse of CsvReader,
            // where true means go on. No call announces the end of the input, so GetDelimiter must
            // also weigh a last record without a line break.
            for (std::size_t at = 0; at < c.input.size() && !done; at += step)
                done = search.Feed(std::string_view(c.input).substr(at, step));
            EXPECT_EQ(search.GetDelimiter(), c.delimiter);
        }
    }
}

TEST(DelimiterSearch, LooksAtTheFirstRecordsOnly)
{
    // Semicolons in the first 50 records, then commas: the rest is not read.
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "a;b\n";
    DelimiterSearch search;
    // The search is done as soon as the 50th record ends. The records with commas that follow are
    // turned away with the same true and change neither the delimiter nor the count.
    EXPECT_TRUE(search.Feed(text));
    EXPECT_TRUE(search.Feed("1,2,3\n1,2,3\n"));
    EXPECT_EQ(search.GetDelimiter(), ';');
    EXPECT_EQ(search.GetRecords(), 50U);

    DelimiterSearch large;
    EXPECT_FALSE(large.Feed("h;i\n"));
    // Size ends the search as well: one long line without a break fills the byte limit long before
    // 50 records. That unfinished line counts as a record, so there are 2.
    EXPECT_TRUE(large.Feed(std::string(DelimiterSearch::kBytes, 'x')));
    EXPECT_EQ(large.GetRecords(), 2U);
}

TEST(DelimiterSearch, NamesWhatElseSplitsEveryRecordAlike)
{
    // An alternative must split all the records into the same number of fields, more than one, and
    // differ from the delimiter given; '\0' means there is none. Of several, the one with the most
    // fields wins: in "a;b|c|d\n1;2|3|4\n" semicolons give 2 and bars 3.
    struct Case {
        const char* name;
        std::string input;
        char given;
        char alternative;
    } cases[] = {
        {"semicolons", "a;b\n1;2\n", ',', ';'},
        {"not every record", "a;b\n1\n", ',', '\0'},
        {"the one given", "a;b\n1;2\n", ';', '\0'},
        {"the most fields", "a;b|c|d\n1;2|3|4\n", ',', '|'},
        {"nothing", "a\nb\n", ',', '\0'},
        {"empty", "", ',', '\0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelimiterSearch search;
        static_cast<void>(search.Feed(c.input));
        EXPECT_EQ(search.GetAlternative(c.given), c.alternative);
    }
}

TEST(LeadingLines, SkipsTheLinesAskedAndASeparatorLine)
{
    // `lines` counts the lines taken off the front, which a reader needs for its first line
    // number. Skipping 5 lines of "x\ny" counts 1, as the y has no line break, whereas a separator
    // line counts even when the input ends right after it.
    struct Case {
        const char* name;
        std::string input;
        std::uint64_t skip;
        std::string rest;
        std::uint64_t lines;
        char delimiter;  // 0 for none
    } cases[] = {
        {"nothing to skip", "a,b\n", 0, "a,b\n", 0, 0},
        {"empty", "", 0, "", 0, 0},
        {"lines", "x\ny\r\nz\ra\n", 3, "a\n", 3, 0},
        {"quotes do not matter", "\"x\ny\"\na\n", 1, "y\"\na\n", 1, 0},
        {"more than there are", "x\ny", 5, "", 1, 0},
        {"separator line", "sep=;\na;b\n", 0, "a;b\n", 1, ';'},
        {"separator line with CRLF", "sep=\t\r\na\tb\r\n", 0, "a\tb\r\n", 1, '\t'},
        {"separator line alone", "sep=|", 0, "", 1, '|'},
        {"separator line after skipped lines", "t\nsep=;\na\n", 1, "a\n", 2, ';'},
        {"a longer line is a record", "sep=;;\n", 0, "sep=;;\n", 0, 0},
        {"a quote names no delimiter", "sep=\"\n", 0, "sep=\"\n", 0, 0},
        {"so far a start", "sep", 0, "sep", 0, 0},
        {"other text", "seq=;\n", 0, "seq=;\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
            SCOPED_TRACE(piece);
            LeadingLines leading(c.skip);
            const std::size_t step = piece == 0 ? c.input.size() + 1 : piece;
            std::string rest;
            for (std::size_t at = 0; at < c.input.size(); at += step) {
                const std::string_view text = std::string_view(c.input).substr(at, step);
                // The flag marks the last chunk. In pieces of one byte, the start of "sep=;" has
                // to be held back until it is clear what the line is, and for an input of just
                // "sep" only the flag settles that it is text to hand on.
                rest += leading.Feed(text, at + step >= c.input.size());
            }
            // The loop does not run for an empty input, so the call that announces the end is made
            // here.
            if (c.input.empty())
                rest += leading.Feed("", true);
            EXPECT_TRUE(leading.IsDone());
            EXPECT_EQ(rest, c.rest);
            EXPECT_EQ(leading.GetLines(), c.lines);
            EXPECT_EQ(leading.GetDelimiter().value_or('\0'), c.delimiter);
        }
    }
}

// A field longer than the limit stops the reading at its line, whether it is a view into one
// chunk, gathered across chunks, quoted or over several lines; one as long as the limit is read.
TEST(CsvReader, FieldLongerThanItsLimitStopsTheReading)
{
    struct Case {
        const char* name;
        std::string input;
        std::size_t limit;
        std::uint64_t oversizedLine;  // 0: read to the end
        std::size_t records;          // handed on before the stop
    } cases[] = {
        {"as long as the limit", "ab,cd\nef,gh\n", 2, 0, 2},
        {"unquoted, one longer", "ab,cd\nef,ghi\n", 2, 2, 1},
        {"the last field, without a line break", "ab\nabc", 2, 2, 1},
        {"quoted, with quotes written twice", "a\n\"x\"\"y\"\n\"xy\"\"z\"\n", 3, 3, 2},
        {"quoted, one longer", "a\n\"ab\"\n\"abc\",x\n", 2, 3, 2},
        {"quoted, over lines", "a\n\"1\n2\n3\"\n", 4, 2, 1},
        {"quoted, over lines, as long as the limit", "a\n\"1\r\n2\"\n", 3, 0, 2},
        {"endless", std::string(100000, 'z'), 1000, 1, 0},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{3}})
            for (const bool leaveDoubled : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece)
                    + (leaveDoubled ? ", quotes left doubled" : ""));
                std::size_t records = 0;
                CsvReader reader([&](CsvReader::Record, std::uint64_t) {
                    ++records;
                    return true;
                });
                reader.SetMaxFieldSize(c.limit);
                reader.SetQuotesLeftDoubled(leaveDoubled);
                const std::size_t step = piece == 0 ? c.input.size() : piece;
                bool goOn = true;
                for (std::size_t at = 0; at < c.input.size() && goOn; at += step)
                    goOn = reader.Feed(c.input.substr(at, step));
                // Finish runs only if no Feed stopped the reading. The stop may come from either,
                // since a last field without a line break, as in "ab\nabc", may be found too long
                // only at the end.
                if (goOn)
                    goOn = reader.Finish();
                EXPECT_EQ(goOn, c.oversizedLine == 0);
                EXPECT_EQ(reader.GetOversizedFieldLine(), c.oversizedLine);
                EXPECT_EQ(records, c.records);
            }
    }
}

namespace {

// A Result with the reader's own counters, plus two counts of how the data was delivered. Those
// two take part in the comparison, so the tests set them to 0 before comparing readings delivered
// in different ways.
struct MarkedResult {
    Result result;
    std::uint64_t oversizedLine = 0;
    std::uint64_t records = 0;
    std::uint64_t line = 0;
    std::size_t linesTaken = 0;   // records that came as lines
    std::size_t leftDoubled = 0;  // fields that came with their quotes written twice

    friend bool operator==(const MarkedResult&, const MarkedResult&) = default;
};

// `text` with each quote written twice read as one.
std::string Undoubled(std::string_view text)
{
    std::string undone;
    for (std::size_t at = 0; at < text.size(); ++at) {
        undone += text[at];
        // The quote is already copied, so its twin is stepped over: x""y becomes x"y. A quote
        // without a twin fails the check, because a field marked as doubled must have all its
        // quotes in pairs.
        if (text[at] == '"') {
            EXPECT_TRUE(at + 1 < text.size() && text[at + 1] == '"') << "a quote not written twice";
            ++at;
        }
    }
    return undone;
}

// Reads `input` in chunks of `piece` bytes (cut between characters), each with its marks, as CSV
// mode reads; with `lines`, the records after the first go to a lines sink of as many fields as
// the first record has, and are split again here.
// With `leaveDoubled`, the fields that come with their quotes written twice have them undone here.
MarkedResult ReadMarked(const std::string& input, std::size_t piece, char delimiter, bool lines, std::size_t limit,
    bool leaveDoubled = false)
{
    MarkedResult marked;
    Result& result = marked.result;
    CsvReader* self = nullptr;
    // Both sinks add through this one function, so their records land in one list in the order
    // they were delivered, and a record that came out of turn would show in the comparison.
    const auto take = [&](std::vector<std::string> record, std::uint64_t line) {
        result.records.push_back(std::move(record));
        result.lines.push_back(line);
    };
    CsvReader reader(
        [&](CsvReader::Record fields, std::uint64_t line) {
            std::vector<std::string> taken(fields.begin(), fields.end());
            // The marks are asked for inside the sink, while they belong to the record being
            // delivered. They are either empty or one per field, and a mark other than 0 says that
            // the field still has its quotes doubled.
            const std::span<const unsigned char> doubled = self->GetQuotesLeftDoubled();
            EXPECT_TRUE(doubled.empty() || doubled.size() == fields.size());
            for (std::size_t i = 0; i < doubled.size(); ++i)
                if (doubled[i] != 0) {
                    EXPECT_TRUE(leaveDoubled);
                    taken[i] = Undoubled(fields[i]);
                    ++marked.leftDoubled;
                }
            take(std::move(taken), line);
            // The list only grows, so its size is 1 exactly once, right after the first record.
            // The lines sink is therefore set from inside the record sink, in the middle of a
            // Feed, and must take effect for the lines that follow.
            if (lines && result.records.size() == 1)
                self->SetLinesSink(
                    [&](std::string_view text, std::size_t rows, std::uint64_t first) {
                        // The text holds exactly `rows` lines, each ended by LF, and is split
                        // without regard to quotes. A quoted field, a CR or a blank line among
                        // them would give other records than the record sink gets, and the
                        // comparison would fail.
                        for (std::size_t row = 0; row < rows; ++row) {
                            const std::size_t end = text.find('\n');
                            EXPECT_NE(end, std::string_view::npos);
                            std::vector<std::string> record;
                            for (std::size_t at = 0;;) {
                                const std::size_t next = text.find(delimiter, at);
                                // A delimiter beyond the line break belongs to a later row. In
                                // "1,2\n3,4\n" the break is at 3; after the one at 1 the next
                                // delimiter is at 5, so the row ends with the field "2".
                                if (next == std::string_view::npos || next > end) {
                                    record.emplace_back(text.substr(at, end - at));
                                    break;
                                }
                                record.emplace_back(text.substr(at, next - at));
                                at = next + 1;
                            }
                            take(std::move(record), first + row);
                            text.remove_prefix(end + 1);
                            ++marked.linesTaken;
                        }
                        EXPECT_TRUE(text.empty());
                        return true;
                    },
                    fields.size());
            return true;
        },
        delimiter);
    self = &reader;
    reader.SetMaxFieldSize(limit);
    reader.SetQuotesLeftDoubled(leaveDoubled);
    const std::size_t step = piece == 0 ? input.size() : piece;
    bool goOn = true;
    for (std::size_t at = 0; at < input.size() && goOn;) {
        std::size_t end = std::min(input.size(), at + step);
        // Bytes of the form 10xxxxxx continue a character, so the end moves past them: with pieces
        // of 1 byte, the two bytes of \xC3\xA9 still arrive together. Chunks can thus be longer
        // than the step, which is why the loop goes on from `end`.
        while (end < input.size() && (static_cast<unsigned char>(input[end]) & 0xC0) == 0x80)
            ++end;
        // A copy that dies after the call, so that a view kept too long reads freed memory.
        const std::string chunk = input.substr(at, end - at);
        // The marks are made anew for each chunk, as they describe that chunk alone. MarkStructure
        // must be given the delimiter the reader splits by, or the marks would not fit the
        // reading.
        std::vector<std::uint64_t> look(text_scan::MarkWords(chunk.size()));
        std::vector<std::uint64_t> ends(look.size());
        std::vector<std::uint64_t> stops(look.size());
        text_scan::MarkBytesToLookAt(chunk, look.data());
        text_scan::MarkStructure(chunk, delimiter, ends.data(), stops.data());
        goOn = reader.Feed(chunk, ends.data(), stops.data(), look.data());
        at = end;
    }
    // After a stop Finish is not called, and `finished` stays false; the counters below are read
    // either way, since they tell where the reading stopped.
    if (goOn) {
        result.finished = reader.Finish();
        result.unclosedQuoteLine = reader.GetUnclosedQuoteLine();
    }
    marked.oversizedLine = reader.GetOversizedFieldLine();
    marked.records = reader.GetRecordCount();
    marked.line = reader.GetLine();
    return marked;
}

}  // namespace

TEST(CsvReader, LinesTakenAtOnceAreTheRecordsTheyHold)
{
    const std::string pieces[] = {"a", "bc", "12", ",", ",", ",", ";", "\"", "\"\"", "\r\n", "\r", "\n", "\n", "\n",
        "\n\n", "&", "<", "\xC3\xA9", " ", "xyzxyzxyz", "\t", std::string(1, '\0')};
    std::mt19937 random(4180);
    // The fixed inputs hold what the lines sink may have trouble with: no final line break,
    // records of 1 and 3 fields under a header of 2, and a line of 3000 bytes that is longer than
    // the largest chunk.
    std::vector<std::string> inputs = {"a,b\n1,2\n3,4\n", "a,b\n1,2\n3,4", "a,b\n1\n,\n1,2,3\n4,5\n",
        "h\n" + std::string(3000, 'x') + "\n" + std::string(70, 'y') + "\n"};
    for (int i = 0; i < 120; ++i) {
        // A header of plain fields, then lines of mostly plain fields.
        std::string input = "h1,h2,h3\n";
        for (int line = 0, lines = static_cast<int>(random() % 200); line < lines; ++line) {
            input += "Row " + std::to_string(line);
            // About one addition in eight is a random piece, such as a quote, a CR or a blank
            // line, and the others are a comma and a number. Plain lines thus come in runs, broken
            // at varying places, and the reader has to change between its two sinks.
            for (int field = 0, fields = static_cast<int>(random() % 4); field < fields; ++field)
                input += random() % 8 == 0 ? pieces[random() % std::size(pieces)] : "," + std::to_string(random());
            input += "\n";
        }
        inputs.push_back(input);
    }
    std::size_t linesTaken = 0;
    for (const std::string& input : inputs)
        for (const char delimiter : {',', ';'})
            for (const std::size_t limit : {std::size_t(-1), std::size_t{4}, std::size_t{12}})
                for (const std::size_t piece : {0, 1, 7, 64, 1000}) {
                    SCOPED_TRACE(testing::PrintToString(input) + " split by " + delimiter + ", fields up to "
                        + std::to_string(limit) + ", pieces of " + std::to_string(piece));
                    const MarkedResult expected = ReadMarked(input, piece, delimiter, false, limit);
                    MarkedResult actual = ReadMarked(input, piece, delimiter, true, limit);
                    EXPECT_EQ(expected.linesTaken, 0u);
                    linesTaken += actual.linesTaken;
                    // The count of lines is the one difference expected between the two readings.
                    // It is added to the total first and then cleared, so that the comparison
                    // covers all the rest.
                    actual.linesTaken = 0;
                    EXPECT_EQ(actual, expected);
                }
    // Without this check the test would also pass if the reader never used the lines sink, since
    // both readings would then be the same.
    EXPECT_GT(linesTaken, 10000u) << "the lines sink takes the plain lines";
}

TEST(CsvReader, FieldsLeftWithTheirQuotesDoubledAreTheFieldsOnceTheyAreUndone)
{
    const std::string pieces[] = {"a", "bc", ",", ";", "\"", "\"\"", "\"\"\"\"", "\"x\"\"y\"", "\"\"\"q\"\"\"",
        "\"a,\"\"b\"\"\"", "\r\n", "\r", "\n", "&", "<", "\xC3\xA9", " ", "xyzxyzxyz"};
    std::mt19937 random(4181);
    std::vector<std::string> inputs = {"a\n\"x\"\"y\"\n", "\"\"\"\"\n", "a,\"b\"\"\"\r\n\"c\"\"\"d\n",
        "\"x\"\"y\"z,1\n", "\"a\"\"\nb\",c\n", "\"a\"\"b\"", "\"a\"\"b\"\"\"\n"};
    for (int i = 0; i < 300; ++i) {
        std::string input;
        for (int piece = 0, count = static_cast<int>(random() % 40); piece < count; ++piece) {
            // Two times in three a piece goes in as it stands, so quotes may turn up anywhere and
            // may never be closed. The rest of the time a properly quoted field is built, which is
            // where doubled quotes are sure to be read as such.
            if (random() % 3 != 0) {
                input += pieces[random() % std::size(pieces)];
                continue;
            }
            // A field written as a writer quotes it, then what ends it.
            input += '"';
            for (int part = 0, parts = static_cast<int>(random() % 5); part < parts; ++part)
                for (const char c : pieces[random() % std::size(pieces)])
                    input.append(c == '"' ? 2 : 1, c);
            input += '"';
            // Picks a comma or a line break by indexing the two-character literal with 0 or 1.
            input += ",\n"[random() % 2];
        }
        inputs.push_back(input);
    }
    std::size_t leftDoubled = 0;
    for (const std::string& input : inputs)
        for (const std::size_t limit : {std::size_t(-1), std::size_t{3}})
            for (const std::size_t piece : {0, 1, 5, 64}) {
                SCOPED_TRACE(testing::PrintToString(input) + ", fields up to " + std::to_string(limit) + ", pieces of "
                    + std::to_string(piece));
                // The reference reading lets the reader undo the quotes itself, so it must not
                // mark a field as doubled; the other leaves them to ReadMarked. A limit of 3
                // checks that both stop at the same field, whichever side undoes the quotes.
                const MarkedResult expected = ReadMarked(input, piece, ',', false, limit);
                MarkedResult actual = ReadMarked(input, piece, ',', false, limit, true);
                EXPECT_EQ(expected.leftDoubled, 0u);
                leftDoubled += actual.leftDoubled;
                actual.leftDoubled = 0;
                EXPECT_EQ(actual, expected);
            }
    // Guards against a reader that ignores the setting, as its fields would come out equal without
    // a single one left doubled.
    EXPECT_GT(leftDoubled, 500u) << "fields come with their quotes doubled";
}
