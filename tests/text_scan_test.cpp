// The block forms of the input's look against the plain ones: every short sequence of bytes at
// places inside and across blocks, tricky texts and seeded random ones.
#include "EachInstructionSet.h"
#include "TextScan.h"
#include "TextScanInstructionSets.h"
#include "TrickyText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The block form never claims more than the plain one finds, stops at a character's start, and
// falls short of it by no more than a block and a character.
// Whether the kernels have vectors of 16 bytes or more: all but Highway's fallback of one lane, which
// leaves the whole reading to the plain form.
bool g_blocks = true;

void ExpectWellFormedStart(const std::string& bytes)
{
    const std::size_t blocks = text_scan::WellFormedStart(bytes);
    const std::size_t plain = text_scan_plain::WellFormedStart(bytes);
    ASSERT_LE(blocks, plain);
    EXPECT_EQ(text_scan_plain::WellFormedStart(bytes.substr(0, blocks)), blocks);
    if (g_blocks && bytes.size() >= 64) {
        EXPECT_GE(blocks + 64 + 4, plain);
    }
}

void ExpectSameMarks(const std::string& utf8)
{
    std::vector<std::uint64_t> blocks(text_scan::MarkWords(utf8.size()) + 1, ~std::uint64_t{0});
    std::vector<std::uint64_t> plain(blocks.size(), ~std::uint64_t{0});
    text_scan::MarkBytesToLookAt(utf8, blocks.data());
    text_scan_plain::MarkBytesToLookAt(utf8, plain.data());
    EXPECT_EQ(blocks, plain);
}

void ExpectSameStructure(const std::string& text)
{
    for (const char delimiter : {',', ';', '\t', '|'}) {
        const std::size_t words = text_scan::MarkWords(text.size()) + 1;
        std::vector<std::uint64_t> ends(words, ~std::uint64_t{0});
        std::vector<std::uint64_t> stops(words, ~std::uint64_t{0});
        std::vector<std::uint64_t> plainEnds = ends;
        std::vector<std::uint64_t> plainStops = stops;
        text_scan::MarkStructure(text, delimiter, ends.data(), stops.data());
        text_scan_plain::MarkStructure(text, delimiter, plainEnds.data(), plainStops.data());
        EXPECT_EQ(ends, plainEnds);
        EXPECT_EQ(stops, plainStops);
    }
}

// `sequence` in ASCII text at places in the first block, the second, and across their edge.
std::vector<std::string> Placed(const std::string& sequence)
{
    std::vector<std::string> placed;
    for (const std::size_t before : {0, 5, 61, 62, 63, 64, 70, 125, 127})
        placed.push_back(std::string(before, 'a') + sequence + std::string(140 - before, 'b'));
    placed.push_back(std::string(136, 'c') + sequence);  // at the very end
    return placed;
}

void ExpectShortSequencesAsPlain()
{
    // Every pair; the longer forms with a second byte from each class that the rules tell apart.
    std::vector<std::string> sequences;
    // Every ASCII byte alone, beside a letter of two bytes, and beside one that begins a longer form.
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        const char c = static_cast<char>(byte);
        sequences.push_back({c});
        sequences.push_back({c, '\xC3', '\xA9'});
        sequences.push_back({'\xC2', '\xA0', c});
    }
    const unsigned seconds[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xAF, 0xB0, 0xB7, 0xBF, 0xC0, 0xFF};
    const unsigned thirds[] = {0x41, 0x80, 0x8F, 0x90, 0xAF, 0xB0, 0xBE, 0xBF, 0xC0};
    const unsigned fourths[] = {0x41, 0x80, 0xBE, 0xBF, 0xC2};
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned second = 0; second <= 0xFF; ++second)
            sequences.push_back({static_cast<char>(lead), static_cast<char>(second)});
        if (lead < 0xE0)
            continue;
        for (const unsigned second : seconds)
            for (const unsigned third : thirds) {
                const std::string three{static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)};
                sequences.push_back(three);
                if (lead >= 0xF0)
                    for (const unsigned fourth : fourths)
                        sequences.push_back(three + static_cast<char>(fourth));
            }
    }
    for (const std::string& sequence : sequences) {
        SCOPED_TRACE(testing::PrintToString(sequence));
        for (const std::string& text : Placed(sequence)) {
            ExpectWellFormedStart(text);
            if (text_scan_plain::WellFormedStart(text) == text.size())
                ExpectSameMarks(text);
        }
        if (testing::Test::HasFailure())
            return;
    }
}

void ExpectRandomTextsAsPlain()
{
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::size_t most;
        std::uint32_t seed;
    } cases[] = {
        {"any bytes", tricky_text::Pieces(), 200, 19},
        {"well-formed UTF-8", tricky_text::WellFormedPieces(), 200, 20},
        {"long well-formed UTF-8", tricky_text::WellFormedPieces(), 2000, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& text : tricky_text::RandomTexts(c.pieces, 600, c.most, c.seed)) {
            SCOPED_TRACE(testing::PrintToString(text));
            ExpectWellFormedStart(text);
            const std::string wellFormed = text.substr(0, text_scan_plain::WellFormedStart(text));
            for (std::size_t shift = 0; shift < 4; ++shift)  // at each place against the vectors' edges
                ExpectSameMarks(std::string(shift, 'p') + wellFormed);
            ExpectSameStructure(text);
            if (testing::Test::HasFailure())
                return;
        }
    }
}

}  // namespace

TEST(TextScan, TheBestUsableInstructionSetIsChosenAndTheBaselineIsAlwaysThere)
{
    const std::vector<std::string_view> usable = text_scan::UsableInstructionSets();
    ASSERT_FALSE(usable.empty());
    EXPECT_EQ(text_scan::InstructionSetInUse(), usable.front());
    std::string names;
    for (const std::string_view name : usable)
        names.append(names.empty() ? "" : " ").append(name);
    RecordProperty("UsableInstructionSets", names);
    EXPECT_FALSE(text_scan::UseInstructionSet("no such set"));
    EXPECT_EQ(text_scan::InstructionSetInUse(), usable.front());
    ASSERT_TRUE(text_scan::UseInstructionSet(usable.back()));
    EXPECT_EQ(text_scan::InstructionSetInUse(), usable.back());
    ASSERT_TRUE(text_scan::UseInstructionSet(usable.front()));
}

TEST(TextScan, EveryShortSequenceIsReadAsThePlainFormReadsIt)
{
    ForEachInstructionSet([](const std::string& name) {
        SCOPED_TRACE(name);
        g_blocks = name != "SCALAR";
        ExpectShortSequencesAsPlain();
    });
}

TEST(TextScan, RandomTextsAreReadAsThePlainFormReadsThem)
{
    ForEachInstructionSet([](const std::string& name) {
        SCOPED_TRACE(name);
        g_blocks = name != "SCALAR";
        ExpectRandomTextsAsPlain();
    });
}

TEST(TextScan, AnyMarkedLooksAtTheRangeOnly)
{
    const std::uint64_t marks[3] = {std::uint64_t{1} << 63, 0, std::uint64_t{1} << 5};
    struct Case {
        std::size_t from;
        std::size_t to;
        bool marked;
    } cases[] = {
        {0, 0, false},
        {0, 63, false},
        {0, 64, true},
        {63, 64, true},
        {64, 133, false},
        {64, 134, true},
        {133, 134, true},
        {134, 192, false},
        {10, 10, false},
        {60, 140, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        EXPECT_EQ(text_scan::AnyMarked(marks, c.from, c.to), c.marked);
    }
}
