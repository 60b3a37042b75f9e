// The block form of the classic page's conversion against the generator's, byte for byte, on every
// instruction set: each kind of character at every place of a block and across its edge, the
// edges of each form, ill-formed and cut-short bytes, and seeded random texts.
#include "Latin1Encoding.h"
#include "Latin1Vector.h"
#include "TrickyText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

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
