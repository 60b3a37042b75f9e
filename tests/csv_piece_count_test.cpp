// A count in pieces on several threads must find what one count from the same place finds,
// wherever the pieces are cut: inside quotes, inside CRLF, inside a character, on empty lines.
#include "CsvPieceCount.h"
#include "CsvRecordCount.h"
#include "InputDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace {

struct Input {
    std::string text;
    std::size_t from = 0;  // where the pieces begin: between records
    char delimiter = ',';
    std::size_t columns = 3;
    std::size_t maxField = static_cast<std::size_t>(-1);
};

// One count from `from` on, with the same checks: what the pieces must agree with.
std::optional<std::uint64_t> OneCount(const Input& input)
{
    const std::string_view rest = std::string_view(input.text).substr(input.from);
    if (InputDecoder::WellFormedUtf8Length(rest) != rest.size())
        return std::nullopt;
    CsvRecordCount count([&](std::size_t fields, std::uint64_t) { return fields <= input.columns; }, input.delimiter);
    count.SetMaxFieldSize(input.maxField);
    if (!count.Feed(rest) || !count.Finish())
        return std::nullopt;
    return count.GetRecordCount();
}

// Reads from `text`, at most `most` bytes a call (0: as many as asked).
PieceReader ReaderOf(const std::string& text, std::size_t most = 0)
{
    return [&text, most](char* buffer, std::size_t size, std::uint64_t offset) -> long long {
        if (offset >= text.size())
            return 0;
        std::size_t got = std::min<std::size_t>(size, text.size() - static_cast<std::size_t>(offset));
        if (most != 0)
            got = std::min(got, most);
        std::memcpy(buffer, text.data() + offset, got);
        return static_cast<long long>(got);
    };
}

std::optional<std::uint64_t> InPieces(
    const Input& input, std::size_t pieces, std::size_t most = 0, std::size_t threads = 0)
{
    const PieceCountOptions options{
        input.delimiter, input.maxField, input.columns, threads == 0 ? pieces : threads, pieces};
    return CountRecordsInPieces(ReaderOf(input.text, most), input.from, input.text.size(), options);
}

// Every number of pieces up to one a byte, so that a cut falls at every byte of the text; or,
// `sampled`, a few of them.
void ExpectSameEverywhere(const Input& input, bool sampled = false)
{
    const std::optional<std::uint64_t> expected = OneCount(input);
    const std::size_t most = std::max<std::size_t>(input.text.size() - input.from, 1) + 1;
    for (std::size_t threads = 1; threads <= most; threads += sampled ? 1 + threads : 1) {
        SCOPED_TRACE("pieces: " + std::to_string(threads));
        EXPECT_EQ(InPieces(input, threads), expected);
        EXPECT_EQ(InPieces(input, threads, 3), expected);     // reads that come short
        EXPECT_EQ(InPieces(input, threads, 0, 2), expected);  // two threads taking the pieces in turn
        if (::testing::Test::HasFailure())
            return;
    }
}

}  // namespace

TEST(CsvPieceCount, AgreesWithOneCountWhereverThePiecesAreCut)
{
    struct Case {
        const char* name;
        Input input;
        bool counted;  // false: something to report, which only a reading says
    } cases[] = {
        {"plain records", {"a,b,c\n1,2,3\n4,5,6\n"}, true},
        {"no final line break", {"a,b\n1,2\n3,4"}, true},
        {"line breaks in quotes", {"\"a\nb\n\nc\",d\n\"\n\",\"\n\n\"\ne\n"}, true},
        {"a quoted field over many lines", {"x\n\"1\n2\n3\n4\n5\n6\n7\n8\",y\nz\n"}, true},
        {"CRLF and lone CR", {"a,b\r\n1,2\r\n\r\n3\r4\r\n"}, true},
        {"CRLF in quotes", {"\"a\r\nb\",c\r\n\"\r\n\r\n\"\r\n"}, true},
        {"empty lines and records", {"\n\n,,\n\n\n,\n\n"}, true},
        {"characters of two to four bytes",
            {"\xC3\xA9,\xE2\x82\xAC\n\xF0\x9F\x98\x80,\xE4\xB8\xAD\n\"\xCE\xB1\n\xD0\x96\"\n"}, true},
        {"doubled quotes", {"\"a\"\"\n\"\"b\",c\n\"\"\"\"\n"}, true},
        {"text after a closing quote", {"\"a\"b\n,\"c\n\"d\n"}, true},
        {"after a first record", {"h1,h2\nr1,\"r\n2\"\nr3,r4\n", 6}, true},
        {"semicolons", {"a;b;c\n\"a;\n\";b\n", 0, ';'}, true},
        {"a record too wide", {"a,b\n1,2,3,4\n5\n"}, false},
        {"a record too wide after quotes", {"\"a\n,b,c\",d\n1,2,3,4\n", 0, ',', 2}, false},
        {"a field too long", {"ab\nabcdef\nab\n", 0, ',', 3, 4}, false},
        {"a quoted field too long over a line break", {"\"ab\nab\"\n", 0, ',', 3, 4}, false},
        {"an unclosed quote", {"a\n\"b\nc\nd\n"}, false},
        {"bytes that are not UTF-8", {"a\nb\xFF\nc\n"}, false},
        {"a character cut short at the end", {"a\nb\xE2\x82"}, false},
        {"empty", {""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OneCount(c.input).has_value(), c.counted);
        ExpectSameEverywhere(c.input);
    }
}

// Short inputs of the bytes that matter, in every mix, cut everywhere.
TEST(CsvPieceCount, AgreesWithOneCountOnRandomInput)
{
    std::mt19937 random(1919);  // the same inputs every run
    const std::string alphabet[]
        = {"a", ",", "\"", "\"", "\n", "\n", "\n", "\r", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", " "};
    for (int round = 0; round < 400; ++round) {
        Input input;
        const std::size_t tokens = random() % 60;
        for (std::size_t i = 0; i < tokens; ++i)
            input.text += alphabet[random() % std::size(alphabet)];
        input.columns = 1 + random() % 4;
        if (random() % 4 == 0)
            input.maxField = random() % 6;
        SCOPED_TRACE("input \"" + input.text + "\"");
        ExpectSameEverywhere(input, true);
        if (HasFailure())
            return;
    }
}

TEST(CsvPieceCount, AReadThatFailsIsAFault)
{
    const std::string text = "a\nb\nc\nd\n";
    for (std::uint64_t failAt = 0; failAt < text.size(); ++failAt) {
        SCOPED_TRACE("fails from byte " + std::to_string(failAt));
        const PieceReader read = [&](char* buffer, std::size_t size, std::uint64_t offset) -> long long {
            if (offset >= failAt)
                return -1;
            const std::size_t got = std::min<std::size_t>({size, text.size() - offset, failAt - offset});
            std::memcpy(buffer, text.data() + offset, got);
            return static_cast<long long>(got);
        };
        for (std::size_t threads = 1; threads <= 4; ++threads)
            EXPECT_EQ(CountRecordsInPieces(read, 0, text.size(), {',', static_cast<std::size_t>(-1), 1, threads}),
                std::nullopt);
    }
}
