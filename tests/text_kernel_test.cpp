// The run-based escaping and Latin-1 conversion against their plain forms, on tricky and on
// seeded random texts: the pages they make must not differ by a byte.
#include "HtmlEscape.h"
#include "HtmlEscapePlain.h"
#include "Latin1Encoding.h"
#include "TrickyText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The converters write through a bare pointer, so the string is first sized for the worst case and
// then cut at the end they return.
std::string Latin1(std::string_view utf8, bool plain)
{
    std::string out(utf8.size() * latin1::kMostBytesPerByte + 16, '\0');
    char* const end = plain ? latin1::ConvertIntoPlain(out.data(), utf8) : latin1::ConvertInto(out.data(), utf8);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

// Holds each fast form against its plain twin. EXPECT rather than ASSERT lets one text show every
// form that differs, not just the first.
void ExpectSameAsPlain(const std::string& text)
{
    std::string fast;
    std::string plain;
    AppendHtmlText(fast, text);
    html_escape_plain::AppendText(plain, text);
    EXPECT_EQ(fast, plain);
    fast.clear();
    plain.clear();
    AppendHtmlAttribute(fast, text);
    html_escape_plain::AppendAttribute(plain, text);
    EXPECT_EQ(fast, plain);
    EXPECT_EQ(IsHtmlTextAsIs(text), html_escape_plain::IsTextAsIs(text));
    EXPECT_EQ(Latin1(text, false), Latin1(text, true));
    EXPECT_EQ(latin1::Convert(text), Latin1(text, true));
}

// Every text of the cases at every offset of an eight-byte word, and cut at every length.
std::vector<std::string> Placed(const std::string& text)
{
    std::vector<std::string> placed;
    // Offsets 0 to 8 cover each place in a word and one whole word of padding. Each is tried with
    // the text at the very end and with nine bytes after it, so that it also lies away from the
    // end.
    for (std::size_t before = 0; before < 9; ++before) {
        const std::string padding(before, 'x');
        placed.push_back(padding + text);
        placed.push_back(padding + text + "yyyyyyyyy");
    }
    // The cuts can split a multi-byte character: "é" cut at length 1 leaves a lone lead byte. The
    // full length is already there with no padding.
    for (std::size_t length = 0; length < text.size(); ++length)
        placed.push_back(text.substr(0, length));
    return placed;
}

}  // namespace

TEST(TextKernels, EveryPieceAndPairMatchesThePlainForm)
{
    const std::vector<std::string>& pieces = tricky_text::Pieces();
    for (const std::string& first : pieces) {
        for (const std::string& second : pieces) {
            SCOPED_TRACE(testing::PrintToString(first + second));
            for (const std::string& text : Placed(first + second))
                ExpectSameAsPlain(text);
            // Stops at the first pair that fails, since one fault would otherwise be reported for
            // a great many texts.
            if (HasFailure())
                return;
        }
    }
}

TEST(TextKernels, RandomTextsMatchThePlainForm)
{
    // Fixed seeds, so a text that fails comes up again in the next run.
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::uint32_t seed;
    } cases[] = {
        {"any bytes", tricky_text::Pieces(), 19},
        {"well-formed UTF-8", tricky_text::WellFormedPieces(), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& text : tricky_text::RandomTexts(c.pieces, 3000, 40, c.seed)) {
            SCOPED_TRACE(testing::PrintToString(text));
            ExpectSameAsPlain(text);
            if (HasFailure())
                return;
        }
    }
}
