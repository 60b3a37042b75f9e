/*
 * Feeds byte strings to the decoder in differently cut chunks and requires the same text, fault
 * and encoding name whatever the cuts. A row of a table goes to `Check`, which calls `Decode` once
 * for each way of cutting; `Decode` plays the reader, carrying unused bytes into the next call,
 * and gathers the outcome in a `Result`. Further tests ask which names are known, which suit text
 * files, when UTF-8 was merely assumed, and what `LikelyEncoding` makes of bytes that are not
 * UTF-8.
 */
#include "InputDecoder.h"

#include "EncodingGuess.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One whole run of the decoder. The defaulted comparison covers all four members, so a right text
// with a wrong encoding name or a wrong `cutShort` still fails.
struct Result {
    std::string text;
    std::optional<std::string> faultBytes;  // nothing while there is no fault
    bool cutShort = false;
    std::string encoding;

    friend bool operator==(const Result&, const Result&) = default;
    // GoogleTest finds this by argument-dependent lookup and uses it in failure messages;
    // `PrintToString` escapes bytes that would not print.
    friend void PrintTo(const Result& result, std::ostream* out)
    {
        *out << testing::PrintToString(result.text) << " as " << result.encoding;
        if (result.faultBytes)
            *out << ", fault at " << testing::PrintToString(*result.faultBytes)
                 << (result.cutShort ? " cut short" : "");
    }
};

// Decodes `input` cut at the places in `cuts`, handing the unused bytes on as a reader must.
Result Decode(const std::string& encoding, const std::string& input, const std::vector<std::size_t>& cuts)
{
    InputDecoder decoder(encoding);
    Result result;
    std::string pending;
    std::size_t from = 0;
    // There is one chunk more than there are cuts. With five bytes and cuts {2} the chunks are
    // bytes 0 to 1 and 2 to 4; with no cuts the whole input is one chunk. The cuts must ascend, or
    // `to - from` wraps around.
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : input.size();
        pending += input.substr(from, to - from);
        from = to;
        // The last chunk is the end even when it is empty, as with a cut at the input's size; the
        // decoder then learns of the end without getting new bytes.
        const bool atEnd = i == cuts.size();
        result.text += decoder.Decode(pending, atEnd);
        // A larger count would make the subtraction below wrap around.
        EXPECT_LE(decoder.GetUnused(), pending.size());
        // Only the unused tail stays, in front of the next chunk. If E2 82 arrives and both bytes
        // are reported unused, the next call gets them again, followed by AC, and can decode the
        // euro sign.
        pending.erase(0, pending.size() - decoder.GetUnused());
        // Nothing is decoded past a fault, so `result.text` ends right before the faulty bytes.
        if (decoder.GetFault())
            break;
        // At the end no later call could take up leftover bytes: they must have been decoded or
        // reported as a fault.
        if (atEnd) {
            EXPECT_EQ(decoder.GetUnused(), 0u);
        }
    }
    if (const auto& fault = decoder.GetFault()) {
        result.faultBytes = fault->bytes;
        result.cutShort = fault->cutShort;
    }
    // Asked after decoding, since a mark or zeros in the input can decide the encoding.
    result.encoding = decoder.GetEncoding();
    return result;
}

// The defaults describe well-formed UTF-8, so such rows stop after `text`. A row that sets
// `decodedAs` has to spell out the fault members before it, even when there is no fault.
struct Case {
    const char* name;
    std::string encoding;  // as given to --encoding
    std::string input;
    std::string text;  // what the input decodes to, up to the fault
    std::optional<std::string> faultBytes = std::nullopt;
    bool cutShort = false;
    std::string decodedAs = "UTF-8";
};

void Check(const Case& c)
{
    SCOPED_TRACE(c.name);
    const Result expected{c.text, c.faultBytes, c.cutShort, c.decodedAs};
    EXPECT_EQ(Decode(c.encoding, c.input, {}), expected);
    // Both ends are included: a cut at 0 begins with an empty chunk that is not the end, and a cut
    // at the size finishes with an empty one that is.
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        EXPECT_EQ(Decode(c.encoding, c.input, {cut}), expected);
    }
    std::vector<std::size_t> everyByte;
    // Starting at 1 gives chunks of exactly one byte: an input of five bytes gets the cuts 1 to 4.
    // An empty input gets none.
    for (std::size_t cut = 1; cut < c.input.size(); ++cut)
        everyByte.push_back(cut);
    SCOPED_TRACE("byte by byte");
    EXPECT_EQ(Decode(c.encoding, c.input, everyByte), expected);
}

}  // namespace

// A mark is dropped once, at the very start; the same bytes later on are text. FF FE begins the
// marks of both UTF-16LE and UTF-32LE, so it takes the name UTF-32 to read FF FE 00 00 as one
// mark.
TEST(InputDecoder, ByteOrderMarksDecideTheEncoding)
{
    // Inputs with zero bytes carry their length, since a plain literal would end at the first
    // zero. Literals are split where a hex digit follows an escape, as "\xBFa" would be read as a
    // single escape.
    const Case cases[] = {
        {"no mark", "", "a,b\n", "a,b\n"},
        {"empty input", "", "", ""},
        {"UTF-8 mark", "",
            "\xEF\xBB\xBF"
            "a,\xC3\xA9\n",
            "a,\xC3\xA9\n"},
        {"UTF-8 mark alone", "", "\xEF\xBB\xBF", ""},
        {"UTF-8 mark later is text", "", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"UTF-8 mark twice: the second is text", "", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"UTF-16LE mark", "",
            std::string("\xFF\xFE"
                        "a\0,\0\xE9\0\n\0",
                10),
            "a,\xC3\xA9\n", std::nullopt, false, "UTF-16LE"},
        {"UTF-16BE mark", "", std::string("\xFE\xFF\0a\0,\x20\xAC\0\n", 10), "a,\xE2\x82\xAC\n", std::nullopt, false,
            "UTF-16BE"},
        {"UTF-16LE surrogate pair", "", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80", std::nullopt,
            false, "UTF-16LE"},
        {"a mark decides over --encoding", "windows-1252", "\xEF\xBB\xBF\xC3\xA9", "\xC3\xA9"},
        {"UTF-16 mark over --encoding", "iso-8859-1", std::string("\xFF\xFEx\0", 4), "x", std::nullopt, false,
            "UTF-16LE"},
        {"UTF-32LE mark where UTF-32 is asked for", "UTF-32", std::string("\xFF\xFE\0\0x\0\0\0", 8), "x", std::nullopt,
            false, "UTF-32LE"},
        {"UTF-32BE mark where UTF-32 is asked for", "utf-32", std::string("\0\0\xFE\xFF\0\0\0x", 8), "x", std::nullopt,
            false, "UTF-32BE"},
        {"otherwise FF FE 00 00 is UTF-16LE and U+0000", "", std::string("\xFF\xFE\0\0x\0", 6), std::string("\0x", 2),
            std::nullopt, false, "UTF-16LE"},
    };
    for (const Case& c : cases)
        Check(c);
}

// In "a\0,\0" the zeros are the second bytes of the units, hence little-endian; in "a\0\0b" they
// fall on both sides, so the bytes stay UTF-8. `Check` also hands over the first byte alone, so
// the choice must not be settled by a chunk too short to show a zero.
TEST(InputDecoder, ZerosOnOneSideOfTheUnitsAreUtf16WithoutAMark)
{
    const Case cases[] = {
        {"little-endian", "", std::string("a\0,\0\xE9\0\n\0", 8), "a,\xC3\xA9\n", std::nullopt, false, "UTF-16LE"},
        {"big-endian", "", std::string("\0a\0,\x20\xAC\0\n", 8), "a,\xE2\x82\xAC\n", std::nullopt, false, "UTF-16BE"},
        {"characters beyond Latin-1 among them", "", std::string("x\0,\0\xAC\x20\n\0", 8),
            std::string("x,\xE2\x82\xAC\n"), std::nullopt, false, "UTF-16LE"},
        {"zeros on both sides are UTF-8's", "", std::string("a\0\0b", 4), std::string("a\0\0b", 4)},
        {"a name decides over the zeros", "iso-8859-1", std::string("a\0", 2), std::string("a\0", 2), std::nullopt,
            false, "iso-8859-1"},
    };
    for (const Case& c : cases)
        Check(c);
}

// The same byte reads differently in each encoding: 8E is an e with an acute accent in Mac Roman
// but a Z with a caron in windows-1252. Only the letters around it can tell, and the row with a
// single such byte expects windows-1252.
TEST(LikelyEncoding, NamesTheEncodingOfBytesThatAreNotUtf8)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* encoding;
    } cases[] = {
        {"too few to tell", "caf\xE9", "windows-1252"},
        {"Mac Roman's small letters",
            "Name,Prix\nCaf\x8E,3\nCr\x8Fme br\x9El\x8E"
            "e,4\nGar\x8Don,5\n",
            "macintosh"},
        {"Mac Roman in German",
            "M\x9Fller, J\x9Frgen; K\x9Aln; Stra\xA7"
            "e; \x8Argerlich",
            "macintosh"},
        {"windows-1252's quotes and apostrophes",
            "\x93"
            "Caf\xE9\x94 \x96 don\x92t na\xEFve \x85",
            "windows-1252"},
        {"Western European",
            "Gr\xFC\xDF"
            "e aus K\xF6ln, M\xFCnchen und D\xFCsseldorf: Caf\xE9, Cr\xE8me, "
            "Gar\xE7on, na\xEFve, \xC4rger, \xDC"
            "bel, \xD6l",
            "windows-1252"},
        {"Japanese in EUC-JP",
            "\xC5\xEC\xB5\xFE,\xC2\xE7\xBA\xE5\n\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF,\xC0\xA4\xB3\xA6\n"
            "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xCA\xB8\xBE\xCF\xA4\xC7\xA4\xB9\n",
            "euc-jp"},
        {"Russian in windows-1251",
            "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0! \xdd\xf2\xee \xf2\xe5\xea\xf1\xf2 \xed\xe0 \xf0\xf3\xf1\xf1"
            "\xea\xee\xec \xff\xe7\xfb\xea\xe5, \xe7\xe0\xef\xe8\xf1\xe0\xed\xed\xfb\xe9 \xe2 \xea\xee\xe4\xe8"
            "\xf0\xee\xe2\xea\xe5 windows-1251.",
            "windows-1251"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LikelyEncoding(c.bytes), c.encoding);
    }
}

// The name comes back spelled as it was given. `cutShort` tells input that ended too early from
// bytes that are wrong: D83D at the end still lacks its other half, so it is true, while DC00
// without a first half stays wrong whatever follows.
TEST(InputDecoder, NamedEncodingsGoThroughIconv)
{
    const Case cases[] = {
        {"windows-1252", "windows-1252", "caf\xE9 \x80 \x85\n", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\xA6\n", std::nullopt,
            false, "windows-1252"},
        {"iso-8859-1 keeps C1 controls as they are", "ISO-8859-1", "\x85\xFF", "\xC2\x85\xC3\xBF", std::nullopt, false,
            "ISO-8859-1"},
        {"iso-8859-15", "iso-8859-15", "\xA4", "\xE2\x82\xAC", std::nullopt, false, "iso-8859-15"},
        {"utf-16le named", "utf-16le", std::string("a\0\n\0", 4), "a\n", std::nullopt, false, "utf-16le"},
        {"utf-16be named", "UTF-16BE", std::string("\0a", 2), "a", std::nullopt, false, "UTF-16BE"},
        {"UTF-8 named is checked, not converted", "utf8", "\xC3\xA9", "\xC3\xA9", std::nullopt, false, "utf8"},
        {"windows-1255 holds its last character back until the end", "windows-1255", "h\n\xE0", "h\n\xD7\x90",
            std::nullopt, false, "windows-1255"},
        {"a byte windows-1252 leaves undefined", "windows-1252", "ab\x81x", "ab", "\x81", false, "windows-1252"},
        {"UTF-16 with an odd byte at the end", "",
            std::string("\xFF\xFE"
                        "a\0b",
                5),
            "a", "b", true, "UTF-16LE"},
        {"UTF-16 with a lone surrogate", "",
            std::string("\xFF\xFE"
                        "a\0\x00\xDC"
                        "b\0",
                8),
            "a", std::string("\x00\xDC", 2), false, "UTF-16LE"},
        {"UTF-16 cut inside a surrogate pair", "utf-16le", std::string("a\0\x3D\xD8", 4), "a",
            std::string("\x3D\xD8", 2), true, "utf-16le"},
    };
    for (const Case& c : cases)
        Check(c);
}

// The fault holds the bytes that could still have begun a character: E2 82 before "z" is reported
// as two bytes, but ED A0 80 as ED alone, since A0 cannot follow ED. E9 at the very end counts as
// cut short because it can lead a three-byte sequence; before a comma it does not.
TEST(InputDecoder, InvalidUtf8EndsDecodingAtItsFirstByte)
{
    const Case cases[] = {
        {"ASCII", "", "plain, text\r\n", "plain, text\r\n"},
        {"two-, three- and four-byte sequences", "", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
            "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"the largest code point and the last below the surrogates", "", "\xF4\x8F\xBF\xBF\xED\x9F\xBF",
            "\xF4\x8F\xBF\xBF\xED\x9F\xBF"},
        {"a Latin-1 byte between UTF-8", "", "\xC3\xA9 \xE9 x", "\xC3\xA9 ", "\xE9"},
        {"a continuation byte alone", "", "ab\x80", "ab", "\x80"},
        {"a lead byte before ASCII", "", "a\xC3z", "a", "\xC3"},
        {"a three-byte sequence broken after two", "", "a\xE2\x82z", "a", "\xE2\x82"},
        {"an overlong form", "", "a\xC0\xAF", "a", "\xC0"},
        {"an overlong three-byte form", "", "a\xE0\x80\xAF", "a", "\xE0"},
        {"a surrogate", "", "a\xED\xA0\x80", "a", "\xED"},
        {"past U+10FFFF", "", "a\xF4\x90\x80\x80", "a", "\xF4"},
        {"a byte that is never UTF-8", "", "a\xFF", "a", "\xFF"},
        {"cut short at the end", "", "a\xF0\x9F\x98", "a", "\xF0\x9F\x98", true},
        {"a bad byte after many ASCII ones", "", std::string(100, 'x') + "\xE9,", std::string(100, 'x'), "\xE9"},
        {"a lead byte at the very end", "", "ab\xE9", "ab", "\xE9", true},
        {"a partial mark is not one", "", "\xEF\xBB", "", "\xEF\xBB", true},
        {"a partial mark then text", "", "\xEF\xBBx", "", "\xEF\xBB"},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(InputDecoder, KnowsTheEncodingsIconvKnows)
{
    for (const char* name : {"windows-1252", "WINDOWS-1252", "cp1252", "iso-8859-15", "latin1", "utf-16", "UTF-16LE",
             "utf-8", "UTF8", "ascii"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(InputDecoder::IsKnownEncoding(name));
    }
    for (const char* name : {"", "nope", "utf-9", "windows-9999"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(InputDecoder::IsKnownEncoding(name));
    }
}

// The fixed-width names UCS-2 and UCS-4 are turned down without a byte order and accepted with
// one, as UCS-2LE and UCS-4BE. UTF-16 and UTF-32 are accepted bare.
TEST(InputDecoder, TellsTheEncodingsOfTextFiles)
{
    struct Case {
        const char* name;
        bool ofText;
    } cases[] = {
        {"windows-1252", true},
        {"UTF-8", true},
        {"UTF-7", true},
        {"EBCDIC-US", true},
        {"utf-16", true},
        {"UTF-32", true},
        {"UTF-16LE", true},
        {"utf-16be", true},
        {"UTF-32LE", true},
        {"UCS-2LE", true},
        {"UCS-4BE", true},
        {"UNICODELITTLE", true},
        {"WCHAR_T", false},
        {"wchar_t", false},
        {"UCS-2", false},
        {"UCS-4", false},
        {"UCS4", false},
        {"ISO-10646/UCS4", false},
        {"10646-1:1993", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The iconv in use must know each name in the table; an unknown one ends the test here,
        // before the answer for it is compared.
        ASSERT_TRUE(InputDecoder::IsKnownEncoding(c.name));
        EXPECT_EQ(InputDecoder::IsByteEncodingOfText(c.name), c.ofText);
    }
}

TEST(InputDecoder, SaysWhenUtf8IsOnlyTheDefault)
{
    struct Case {
        std::string encoding;
        std::string input;
        bool byDefault;
    } cases[] = {
        {"", "a", true},
        {"",
            "\xEF\xBB\xBF"
            "a",
            false},
        {"utf-8", "a", false},
        {"windows-1252", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding + c.input);
        InputDecoder decoder(c.encoding);
        // The decoder has to see the input before it can tell whether there is a mark. Passing
        // true says that no byte will follow the single "a", so nothing is left open when the
        // answer is read.
        static_cast<void>(decoder.Decode(c.input, true));
        EXPECT_EQ(decoder.IsUtf8ByDefault(), c.byDefault);
    }
}
