// The block form of the classic page's conversion against the generator's, byte for byte, on every
// instruction set: each kind of character at every place of a block and across its edge, the
// edges of each form, ill-formed and cut-short bytes, and seeded random texts.
#include "Latin1Encoding.h"
#include "Latin1Vector.h"
#include "TrickyText.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include "PageBeforeUnreadable.h"
#endif

namespace {

// Runs `test` once on every usable instruction set, with the conversion dispatching to it.
template <class Test> void ForEachSet(Test test)
{
    const std::string_view chosen = latin1_vector::InstructionSetInUse();
    for (const std::string_view name : latin1_vector::UsableInstructionSets()) {
        ASSERT_TRUE(latin1_vector::UseInstructionSet(name)) << name;
        SCOPED_TRACE(name);
        test();
    }
    latin1_vector::UseInstructionSet(chosen);
}

// Converts with `convert` into room that is exactly what the conversion may take, with guard
// bytes after it, which must stay as they were.
template <class Convert> std::string Converted(const std::string& utf8, Convert convert)
{
    constexpr std::size_t kGuard = 64;
    const std::size_t room = utf8.size() * latin1::kMostBytesPerByte;
    std::string out(room + kGuard, '\x5A');
    const std::size_t size = static_cast<std::size_t>(convert(out.data(), utf8) - out.data());
    EXPECT_LE(size, room);
    EXPECT_EQ(out.substr(room), std::string(kGuard, '\x5A')) << "written past the room";
    out.resize(size);
    return out;
}

void ExpectAsGenerator(const std::string& utf8)
{
    const auto generator = [](char* out, std::string_view text) { return latin1::ConvertInto(out, text); };
    const auto block = [](char* out, std::string_view text) { return latin1_vector::ConvertInto(out, text); };
    EXPECT_EQ(Converted(utf8, block), Converted(utf8, generator)) << testing::PrintToString(utf8);
}

// Whether `text` is well-formed UTF-8 of characters of one to three bytes, which the block form
// converts in blocks.
bool OfOneToThreeBytes(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1
            : lead >= 0xC2 && lead <= 0xDF     ? 2
            : lead >= 0xE0 && lead <= 0xEF     ? 3
                                               : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        const auto second = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F))
            return false;
        i += length;
    }
    return true;
}

// The pieces of `pieces` that are `OfOneToThreeBytes`.
std::vector<std::string> OneToThreeBytes(const std::vector<std::string>& pieces)
{
    std::vector<std::string> kept;
    std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(kept), OfOneToThreeBytes);
    return kept;
}

// Converts `texts`, which lie one after another, in one go into room that is exactly what the
// conversion of them all may take, with guard bytes after it: each text's part must be its own
// conversion by the generator. Returns whether they were converted in one go; where they were
// not, the plain set and well-formed texts of ASCII and two- and three-byte characters fail.
bool ExpectEachAsGenerator(const std::vector<std::string>& texts)
{
    std::string joined;
    std::vector<std::size_t> ends;
    for (const std::string& text : texts) {
        joined += text;
        ends.push_back(joined.size());
    }
    constexpr std::size_t kGuard = 64;
    const std::size_t room = joined.size() * latin1::kMostBytesPerByte;
    std::string out(room + kGuard, '\x5A');
    std::vector<std::size_t> convertedEnds(ends.size(), 12345);
    const char* const end = latin1_vector::ConvertEachInto(out.data(), joined, ends, convertedEnds);
    EXPECT_EQ(out.substr(room), std::string(kGuard, '\x5A')) << "written past the room";
    if (end == nullptr) {
        const bool inBlocks = std::all_of(texts.begin(), texts.end(), OfOneToThreeBytes);
        EXPECT_NE(latin1_vector::InstructionSetInUse(), "plain");
        EXPECT_FALSE(inBlocks && latin1_vector::InstructionSetInUse() != "plain")
            << "well-formed texts not converted in one go: " << testing::PrintToString(texts);
        return false;
    }
    EXPECT_LE(static_cast<std::size_t>(end - out.data()), room);
    EXPECT_EQ(convertedEnds.empty() ? 0 : convertedEnds.back(), static_cast<std::size_t>(end - out.data()));
    std::size_t from = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string expected(texts[i].size() * latin1::kMostBytesPerByte, '\0');
        expected.resize(static_cast<std::size_t>(latin1::ConvertInto(expected.data(), texts[i]) - expected.data()));
        EXPECT_LE(from, convertedEnds[i]);
        EXPECT_EQ(out.substr(from, convertedEnds[i] - from), expected)
            << "text " << i << " of " << testing::PrintToString(texts);
        from = convertedEnds[i];
    }
    return true;
}

// The characters whose forms differ: each edge of one byte, of three, four and five digits, C1,
// the longest forms, and what takes the plain way (four bytes, bytes of no character).
const std::vector<std::string>& Characters()
{
    static const std::vector<std::string> characters
        = {"a", std::string(1, '\0'), "\x7F", "\xC2\x80", "\xC2\x9F", "\xC2\xA0", "\xC3\xBF", "\xC4\x80",
            "\xCF\xA7",                                  // U+03E7: 999
            "\xCF\xA8",                                  // U+03E8: 1000
            "\xDF\xBF", "\xE0\xA0\x80", "\xE2\x9C\x8F",  // U+270F: 9999
            "\xE2\x9C\x90",                              // U+2710: 10000
            "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xE4\xB8\xAD", "\xEA\xB0\x80", "\xCE\xB1", "\xD0\x96",
            "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xE0\x9F\xBF",
            "\xED\xA0\x80", "\xF5\x80", "\xFF", "\xC2", "\xE4\xB8", "\xF0\x9F\x98",
            "\xC3"
            "A",
            "\xE4"
            "A\xAD"};
    return characters;
}

}  // namespace

TEST(Latin1Vector, TheBestUsableInstructionSetIsChosenAndThePlainOneIsAlwaysThere)
{
    const std::vector<std::string_view> usable = latin1_vector::UsableInstructionSets();
    ASSERT_FALSE(usable.empty());
    EXPECT_EQ(usable.back(), "plain");
    EXPECT_EQ(latin1_vector::InstructionSetInUse(), usable.front());
    EXPECT_FALSE(latin1_vector::UseInstructionSet("no such set"));
    EXPECT_EQ(latin1_vector::InstructionSetInUse(), usable.front());
    std::string names;
    for (const std::string_view name : usable)
        names.append(names.empty() ? "" : " ").append(name);
    RecordProperty("UsableInstructionSets", names);
}

TEST(Latin1Vector, EveryCharacterAtEveryPlaceOfABlockIsConvertedAsTheGeneratorDoes)
{
    ForEachSet([] {
        for (const std::string& character : Characters()) {
            SCOPED_TRACE(testing::PrintToString(character));
            for (std::size_t before = 0; before <= 130; ++before) {
                const std::string ascii(before, 'x');
                ExpectAsGenerator(ascii + character);  // at the end
                ExpectAsGenerator(ascii + character + "yz" + std::string(70, 'w'));
                // Among others of its kind, so that a block holds many forms.
                std::string repeated = ascii;
                for (int i = 0; i < 40; ++i)
                    repeated += character;
                ExpectAsGenerator(repeated);
                ExpectAsGenerator(repeated + "\xCE\xB1" + character + "q");
            }
            if (testing::Test::HasFailure())
                return;
        }
    });
}

TEST(Latin1Vector, EveryCharacterOfTwoOrThreeBytesIsConvertedAsTheGeneratorDoes)
{
    // Each form is looked up by its code point: every one of them, 21 to a text, each at a
    // different place of a block and of the eight forms taken together.
    const auto utf8Of = [](std::uint32_t codePoint) {
        if (codePoint < 0x800)
            return std::string{static_cast<char>(0xC0 | codePoint >> 6), static_cast<char>(0x80 | (codePoint & 0x3F))};
        return std::string{static_cast<char>(0xE0 | codePoint >> 12), static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)),
            static_cast<char>(0x80 | (codePoint & 0x3F))};
    };
    ForEachSet([&] {
        std::string text;
        std::size_t count = 0;
        for (std::uint32_t codePoint = 0x80; codePoint <= 0xFFFF; ++codePoint) {
            if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
                continue;
            text += utf8Of(codePoint);
            text += std::string(count % 3, 'a');
            if (++count % 21 == 0 || codePoint == 0xFFFF) {
                ExpectAsGenerator(text);
                if (testing::Test::HasFailure())
                    return;
                text = std::string(count % 7, 'z');
            }
        }
    });
}

TEST(Latin1Vector, EveryPairOfCharactersAcrossTheBlockEdgeIsConvertedAsTheGeneratorDoes)
{
    ForEachSet([] {
        for (const std::string& first : Characters())
            for (const std::string& second : Characters())
                for (const std::size_t before : {58, 59, 60, 61, 62, 63, 64}) {
                    ExpectAsGenerator(std::string(before, 'x') + first + second);
                    ExpectAsGenerator(std::string(before, 'x') + first + second + std::string(80, 'y'));
                }
    });
}

TEST(Latin1Vector, ShortTextsAndTheEmptyOneAreConvertedAsTheGeneratorDoes)
{
    ForEachSet([] {
        ExpectAsGenerator("");
        for (unsigned lead = 0; lead <= 0xFF; ++lead)
            for (unsigned second = 0; second <= 0xFF; second += 1) {
                const std::string pair{static_cast<char>(lead), static_cast<char>(second)};
                ExpectAsGenerator(pair.substr(0, 1));
                ExpectAsGenerator(pair);
                ExpectAsGenerator(pair + "\xBF");
                ExpectAsGenerator(pair + "\x80\x80");
            }
    });
}

TEST(Latin1Vector, RandomTextsAreConvertedAsTheGeneratorDoes)
{
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::size_t most;
        std::uint32_t seed;
    } cases[] = {
        {"any bytes", tricky_text::Pieces(), 200, 41},
        {"well-formed UTF-8", tricky_text::WellFormedPieces(), 200, 42},
        {"long well-formed UTF-8", tricky_text::WellFormedPieces(), 3000, 43},
        {"the characters of the forms", Characters(), 300, 44},
    };
    ForEachSet([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            for (const std::string& text : tricky_text::RandomTexts(c.pieces, 500, c.most, c.seed)) {
                ExpectAsGenerator(text);
                if (testing::Test::HasFailure())
                    return;
            }
        }
    });
}

TEST(Latin1Vector, TextsThatEndAtThePageBeforeOneThatCannotBeReadAreReadWithinTheirPage)
{
#ifdef _WIN32
    GTEST_SKIP() << "places the texts with mmap and mprotect";
#else
    PageBeforeUnreadable page;
    ASSERT_TRUE(page.IsReady());
    ForEachSet([&] {
        for (const std::string& character : Characters())
            for (std::size_t size = 0; size <= 200; ++size) {
                std::string text;
                while (text.size() < size)
                    text += text.size() % 3 == 0 ? character : "a";
                text.resize(size);
                const std::string_view placed = page.Place(text);
                std::string out(text.size() * latin1::kMostBytesPerByte, '\0');
                std::string expected = out;
                out.resize(static_cast<std::size_t>(latin1_vector::ConvertInto(out.data(), placed) - out.data()));
                expected.resize(
                    static_cast<std::size_t>(latin1::ConvertInto(expected.data(), placed) - expected.data()));
                ASSERT_EQ(out, expected) << testing::PrintToString(text);
            }
    });
#endif
}

TEST(Latin1Vector, TextsOneAfterAnotherAreEachConvertedAsTheGeneratorDoesInOneGo)
{
    ForEachSet([] {
        // Each pair of characters on both sides of the end of a text, at every place of the block
        // edge, with empty texts before, between and after.
        for (const std::string& first : Characters())
            for (const std::string& second : Characters()) {
                for (std::size_t before = 0; before <= 70; before += before < 56 ? 7 : 1) {
                    const std::string head = std::string(before, 'x') + first;
                    ExpectEachAsGenerator({head, second});
                    ExpectEachAsGenerator({head, second + std::string(70, 'y') + first});
                    ExpectEachAsGenerator({"", head, "", "", second, ""});
                    ExpectEachAsGenerator({head + second, first + "z", second});
                }
                if (testing::Test::HasFailure())
                    return;
            }
        ExpectEachAsGenerator({});
        ExpectEachAsGenerator({""});
        ExpectEachAsGenerator({"", ""});
    });
}

TEST(Latin1Vector, RandomTextsOneAfterAnotherAreEachConvertedAsTheGeneratorDoesInOneGo)
{
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::size_t most;
        std::uint32_t seed;
        bool cutWithinCharacters;
        std::size_t leastInOneGo;  // of the 300, on the block form
    } cases[] = {
        {"any bytes", tricky_text::Pieces(), 60, 51, true, 40},
        {"well-formed UTF-8", tricky_text::WellFormedPieces(), 60, 52, false, 70},
        {"well-formed UTF-8, cut anywhere", tricky_text::WellFormedPieces(), 60, 53, true, 50},
        {"the characters of the forms", Characters(), 100, 54, false, 45},
        {"long well-formed UTF-8", tricky_text::WellFormedPieces(), 1500, 55, false, 50},
        {"characters of one to three bytes", OneToThreeBytes(tricky_text::WellFormedPieces()), 300, 56, false, 300},
    };
    ForEachSet([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::mt19937 random(c.seed);
            std::size_t inOneGo = 0;
            const std::vector<std::string> texts = tricky_text::RandomTexts(c.pieces, 300, c.most, c.seed);
            for (const std::string& text : texts) {
                // Cut into up to eight texts, some of them empty, where pieces meet or anywhere.
                std::vector<std::size_t> cuts;
                const std::size_t count = random() % 8;
                for (std::size_t i = 0; i < count; ++i)
                    cuts.push_back(text.empty() ? 0 : random() % (text.size() + 1));
                std::sort(cuts.begin(), cuts.end());
                std::vector<std::string> parts;
                std::size_t from = 0;
                for (std::size_t cut : cuts) {
                    if (!c.cutWithinCharacters)
                        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                            ++cut;
                    cut = std::max(cut, from);
                    parts.push_back(text.substr(from, cut - from));
                    from = cut;
                }
                parts.push_back(text.substr(from));
                inOneGo += ExpectEachAsGenerator(parts) ? 1 : 0;
                if (testing::Test::HasFailure())
                    return;
            }
            EXPECT_GE(inOneGo, c.leastInOneGo);
        }
    });
}
