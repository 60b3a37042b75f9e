// The count of a paged set's first reading must agree with the reading that writes the pages, or
// the set's links would lead astray: every input is read by both and compared.
#include "CsvReader.h"
#include "CsvRecordCount.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Outcome {
    std::vector<std::size_t> fields;  // of each record
    std::vector<std::uint64_t> lines;
    bool fed = true;
    bool finished = false;
    std::uint64_t unclosedQuoteLine = 0;
    std::uint64_t oversizedFieldLine = 0;
    bool insideRecord = false;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

struct Reading {
    std::string input;
    std::size_t piece = 0;  // 0: all at once
    char delimiter = ',';
    std::size_t maxField = static_cast<std::size_t>(-1);
    std::size_t stopAfter = static_cast<std::size_t>(-1);  // the sink says stop at this record
};

template <class Reader, class Sink> Outcome Run(const Reading& reading, Sink&& sink, Outcome& outcome)
{
    Reader reader(sink, reading.delimiter, 3);
    reader.SetMaxFieldSize(reading.maxField);
    const std::size_t step = reading.piece == 0 ? std::max<std::size_t>(reading.input.size(), 1) : reading.piece;
    for (std::size_t at = 0; at < reading.input.size() && outcome.fed; at += step)
        outcome.fed = reader.Feed(reading.input.substr(at, step));
    outcome.insideRecord = outcome.fed && reader.IsInsideRecord();
    outcome.finished = reader.Finish();
    outcome.unclosedQuoteLine = reader.GetUnclosedQuoteLine();
    outcome.oversizedFieldLine = reader.GetOversizedFieldLine();
    return outcome;
}

Outcome ByReader(const Reading& reading)
{
    Outcome outcome;
    return Run<CsvReader>(
        reading,
        [&](CsvReader::Record fields, std::uint64_t line) {
            outcome.fields.push_back(fields.size());
            outcome.lines.push_back(line);
            return outcome.fields.size() < reading.stopAfter;
        },
        outcome);
}

Outcome ByCount(const Reading& reading)
{
    Outcome outcome;
    return Run<CsvRecordCount>(
        reading,
        [&](std::size_t fields, std::uint64_t line) {
            outcome.fields.push_back(fields);
            outcome.lines.push_back(line);
            return outcome.fields.size() < reading.stopAfter;
        },
        outcome);
}

void ExpectSame(const Reading& reading)
{
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}, reading.piece}) {
        Reading chunked = reading;
        chunked.piece = piece;
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const Outcome read = ByReader(chunked);
        const Outcome counted = ByCount(chunked);
        EXPECT_EQ(counted.fields, read.fields);
        EXPECT_EQ(counted.lines, read.lines);
        EXPECT_EQ(counted.fed, read.fed);
        EXPECT_EQ(counted.finished, read.finished);
        EXPECT_EQ(counted.unclosedQuoteLine, read.unclosedQuoteLine);
        EXPECT_EQ(counted.oversizedFieldLine, read.oversizedFieldLine);
        EXPECT_EQ(counted.insideRecord, read.insideRecord);
    }
}

// Each test runs once on every form of the count that this processor can run.
class CsvRecordCountForm : public ::testing::TestWithParam<std::string_view> {
protected:
    void SetUp() override
    {
        m_chosen = csv_record_count::InstructionSetInUse();
        ASSERT_TRUE(csv_record_count::UseInstructionSet(GetParam()));
    }
    void TearDown() override { csv_record_count::UseInstructionSet(m_chosen); }

private:
    std::string_view m_chosen;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(EveryForm, CsvRecordCountForm, ::testing::ValuesIn(csv_record_count::UsableInstructionSets()),
    [](const ::testing::TestParamInfo<std::string_view>& form) {
        std::string name;
        for (const char c : form.param)
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

TEST_P(CsvRecordCountForm, AgreesWithTheReader)
{
    const std::size_t none = static_cast<std::size_t>(-1);
    struct Case {
        const char* name;
        Reading reading;
    } cases[] = {
        {"plain", {"a,b\n1,2\n"}},
        {"no final line break", {"a,b\n1,2"}},
        {"CRLF and lone CR", {"a,b\r\n1,2\r3,4\r"}},
        {"empty input", {""}},
        {"empty lines", {"\n\r\n\ra\n\n\nb,\n"}},
        {"ends after a delimiter", {"a,b\n1,"}},
        {"quoted delimiters and line breaks", {"\"a,b\",\"c\nd\"\n\"e\r\nf\",g\n"}},
        {"doubled quotes", {"\"he said \"\"hi\"\"\",x\n\"\"\"\",\"\"\n"}},
        {"text after a closing quote", {"\"a\" ,b\n\"c\"d\"e\",f\n"}},
        {"quote inside an unquoted field", {"a\"b,c\"\n"}},
        {"unclosed quote", {"a,b\n\"c,d\ne\n"}},
        {"unclosed after CR", {"\"a\r"}},
        {"ends on a closing quote", {"a,\"b\""}},
        {"semicolons", {"a;b,c;\"d;e\"\n", 0, ';'}},
        {"tabs", {"a\tb\t\n\t\n", 0, '\t'}},
        {"field at the limit", {"abcd,\"ab\"\"c\",\"a\r\nb\"\n", 0, ',', 4}},
        {"unquoted field past the limit", {"abcd,abcde\n", 0, ',', 4}},
        {"quoted field past the limit", {"a\n\"ab\"\"cd\"\n", 0, ',', 4}},
        {"line break in quotes past the limit", {"\"\n\nabc\"", 0, ',', 4}},
        {"CR in quotes past the limit", {"x\n\"abc\r\nd\"", 0, ',', 4}},
        {"text after quotes past the limit", {"\"ab\"cde\n", 0, ',', 4}},
        {"empty fields at a limit of 0", {",,\n\"\"\n", 0, ',', 0}},
        {"sink stops", {"a\nb\nc\nd\n", 0, ',', none, 2}},
        {"sink stops at the last record", {"a\nb", 0, ',', none, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSame(c.reading);
    }
}

// Inputs made of the bytes that matter, in every mix, with limits and chunks of every size.
TEST_P(CsvRecordCountForm, AgreesWithTheReaderOnRandomInput)
{
    std::mt19937 random(19);  // the same inputs every run
    const std::string alphabet = "a,;\"\"\r\n\n x\xC3\xA9";
    const std::string plain = "a,;\n x";  // runs with no quote and no CR, read a block at a time
    for (int round = 0; round < 4000; ++round) {
        Reading reading;
        // Short and long, so that fields, quotes and line breaks fall at every place of the 64-byte
        // blocks the count looks at, and of the chunks.
        const bool longer = round % 3 == 0;
        const std::size_t length = random() % (longer ? 600 : 80);
        const std::string& letters = round % 4 == 1 ? plain : alphabet;
        for (std::size_t i = 0; i < length; ++i)
            reading.input.push_back(letters[random() % letters.size()]);
        if (longer && random() % 2 == 0)  // long fields between the stops
            reading.input.insert(random() % (reading.input.size() + 1), std::string(random() % 200, 'x'));
        reading.piece = 1 + random() % (longer ? 300 : 16);
        reading.delimiter = random() % 4 == 0 ? ';' : ',';
        if (random() % 3 == 0)
            reading.maxField = random() % 8;
        if (random() % 5 == 0)
            reading.stopAfter = 1 + random() % 4;
        SCOPED_TRACE("input \"" + reading.input + "\"");
        ExpectSame(reading);
        if (HasFailure())
            return;
    }
}

// The count takes whole records 64 bytes at a time when they are ordinary and leaves the rest to
// the bytes: every quote pattern is put at every place of those blocks, between ordinary records.
TEST_P(CsvRecordCountForm, AgreesWithTheReaderWhereverAQuoteFallsInABlock)
{
    const std::string ordinary = "\"a, \"\"b\"\"\",cd,\"\",\"e\nf\",g\n";
    struct Case {
        const char* name;
        const char* record;
        std::size_t maxField = static_cast<std::size_t>(-1);
    } cases[] = {
        {"doubled quotes", "\"x\"\"\"\"y\",\"\"\"\"\n"},
        {"a quote opening mid-field", "ab\"c,d\"\n"},
        {"text after a closing quote", "\"ab\"c,d\n"},
        {"a closing quote before a space", "\"ab\" ,d\n"},
        {"CR inside quotes", "\"a\r\nb\",c\n"},
        {"CRLF", "a,b\r\n"},
        {"a lone CR", "a,b\rc\n"},
        {"an empty line", "a,b\n\n"},
        {"line feeds in quotes", "\"\n\n\",\"\n\"\n"},
        {"an empty quoted field at the end", "a,\"\"\n"},
        {"empty fields", ",,\n"},
        {"unclosed quote at the end", "a,\"bc"},
        {"no line break at the end", "a,\"b\""},
        {"a field at the limit", "abcdefgh,\"abcdefg\"\n", 8},
        {"a field past the limit", "abcdefgh,\"abcd\"\"efg\"\n", 8},
        {"a record past the limit", "abcdefgh,abcdefgh,abcdefgh\n", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t pad = 0; pad < 140; ++pad) {
            SCOPED_TRACE("after " + std::to_string(pad) + " bytes");
            Reading reading;
            reading.maxField = c.maxField;
            reading.input = std::string(pad % 9, 'x') + "," + std::string(pad, 'y') + "\n";
            for (int i = 0; i < 3; ++i)
                reading.input += ordinary;
            reading.input += c.record;
            for (int i = 0; i < 8; ++i)
                reading.input += ordinary;
            reading.piece = 150;
            ExpectSame(reading);
            reading.stopAfter = 4;  // the sink stops at the record, as at one too wide
            ExpectSame(reading);
            if (HasFailure())
                return;
        }
    }
}

// Long records of quoted fields with delimiters, doubled quotes and line breaks in them, now and
// then something that is not ordinary: the blocks must give what the bytes give.
TEST_P(CsvRecordCountForm, AgreesWithTheReaderOnRandomQuotedRecords)
{
    std::mt19937 random(1919);  // the same inputs every run
    const char* const pieces[] = {"abc", "\xCE\xB1\xCE\xB2", ",", "\"\"", " ", "\n", "x;y"};
    const char* const odd[] = {"\r", "\"", "\n\n", "\r\n", "a\"b", "\"\"\"", ",\n"};
    for (int round = 0; round < 3000; ++round) {
        Reading reading;
        const std::size_t records = 1 + random() % 12;
        for (std::size_t r = 0; r < records; ++r) {
            const std::size_t fields = 1 + random() % 6;
            for (std::size_t f = 0; f < fields; ++f) {
                if (f != 0)
                    reading.input += ',';
                const bool quoted = random() % 2 == 0;
                if (quoted)
                    reading.input += '"';
                const std::size_t parts = random() % 30;
                for (std::size_t p = 0; p < parts; ++p) {
                    const std::string part = pieces[random() % std::size(pieces)];
                    if (quoted || (part != "\"\"" && part != "," && part != "\n"))
                        reading.input += part;
                }
                if (quoted)
                    reading.input += '"';
            }
            if (random() % 10 == 0)
                reading.input += odd[random() % std::size(odd)];
            if (r + 1 < records || random() % 4 != 0)
                reading.input += '\n';
        }
        reading.piece = 1 + random() % 400;
        if (random() % 4 == 0)
            reading.maxField = random() % 120;
        if (random() % 5 == 0)
            reading.stopAfter = 1 + random() % 8;
        SCOPED_TRACE("input \"" + reading.input + "\"");
        ExpectSame(reading);
        if (HasFailure())
            return;
    }
}
