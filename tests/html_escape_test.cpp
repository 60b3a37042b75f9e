/*
 * Holds the turning of plain text into HTML to tables of input and expected output, for element
 * content and for attribute values. Most rows go through `ExpectText`, which puts the converting
 * form, the appending form and the as-is predicate to the same row, so that the three have to
 * agree. Attribute values are compared beside them, as the two kinds part on tabs and line feeds.
 * The last test bounds how far the output may grow.
 */
#include "HtmlEscape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 65533 is 0xFFFD in decimal: the replacement character, written as an ASCII reference of eight
// bytes.
const std::string kFffd = "&#65533;";

// Checks `HtmlText` and its relatives on `text`, alone and inside texts around it at every
// offset of an eight-byte word, so that the word-wise look sees it at each place.
void ExpectText(const std::string& text, const std::string& expected)
{
    EXPECT_EQ(HtmlText(text), expected);
    std::string out = "kept:";
    AppendHtmlText(out, text);
    EXPECT_EQ(out, "kept:" + expected);
    // Going up to 8 is one step more than the offsets need: the last round puts the text behind a
    // whole word of plain padding.
    for (std::size_t before = 0; before < 9; ++before) {
        SCOPED_TRACE(before);
        const std::string padding(before, 'x');
        const std::string around = padding + text + "yyyyyyyyy";
        EXPECT_EQ(HtmlText(around), padding + expected + "yyyyyyyyy");
        // The predicate must say yes exactly where escaping changes nothing, so the row itself
        // gives the answer: "a&b" differs from "a&amp;b" and must yield false at each offset.
        EXPECT_EQ(IsHtmlTextAsIs(around), text == expected);
        // Without the trailing bytes the text ends the input, so a sign or a cut-short sequence is
        // met in the last, perhaps partly filled word.
        EXPECT_EQ(IsHtmlTextAsIs(padding + text), text == expected);
    }
}

}  // namespace

// The multi-byte rows sit next to what is refused: U+00A0 follows the C1 controls, U+FDCF and
// U+FDF0 enclose a range of noncharacters, and U+D7FF and U+E000 enclose the surrogates.
TEST(HtmlEscape, EscapesMarkupAndKeepsTheRest)
{
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"plain text 123", "plain text 123"},
        {"a&b", "a&amp;b"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"quoted\" attr=\"x\"", "&quot;quoted&quot; attr=&quot;x&quot;"},
        {"&amp;", "&amp;amp;"},  // plain text: an entity is shown, not taken
        {"it's #1 %s \\ ~ #", "it's #1 %s \\ ~ #"},
        {"tab\tand\nline feed", "tab\tand\nline feed"},
        {"Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80", "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\xC2\xA0 \xC2\xA1 \xC3\xBF", "\xC2\xA0 \xC2\xA1 \xC3\xBF"},  // U+00A0, U+00A1, U+00FF
        {"\xEF\xB7\x8F \xEF\xB7\xB0 \xEF\xBF\xBD \xEF\xBF\xBC",        // U+FDCF, U+FDF0, U+FFFD, U+FFFC
            "\xEF\xB7\x8F \xEF\xB7\xB0 \xEF\xBF\xBD \xEF\xBF\xBC"},
        {"\xF4\x8F\xBF\xBD \xED\x9F\xBF \xEE\x80\x80",  // U+10FFFD, U+D7FF, U+E000
            "\xF4\x8F\xBF\xBD \xED\x9F\xBF \xEE\x80\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectText(c.text, c.expected);
    }
}

// No text can name a part of the page's template, which filling the page would bring in where
// the text stands; every other "#" stays as it was.
TEST(HtmlEscape, TheNameOfATemplatePartLosesItsNumberSign)
{
    // A sign is replaced where it opens a known upper-case name that another sign closes. In
    // "#TIME#TIME#" the middle sign closes one name and opens the next, so the first two change
    // and the last stays. In "##TIME##" no name follows the first sign directly, so it stays.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"#MARQUEE#", "&#35;MARQUEE#"},
        {"#TITLE#", "&#35;TITLE#"},
        {"#AUTHOR#", "&#35;AUTHOR#"},
        {"#BKCOLOR#", "&#35;BKCOLOR#"},
        {"#TEXTCOLOR#", "&#35;TEXTCOLOR#"},
        {"#CAPTION#", "&#35;CAPTION#"},
        {"#SCROLLTEXT#", "&#35;SCROLLTEXT#"},
        {"#HEADLINE#", "&#35;HEADLINE#"},
        {"#CELLCONTENT#", "&#35;CELLCONTENT#"},
        {"#LINK#", "&#35;LINK#"},
        {"#LINKTEXT#", "&#35;LINKTEXT#"},
        {"#TIME#", "&#35;TIME#"},
        {"at #TIME# and #TIME#", "at &#35;TIME# and &#35;TIME#"},
        {"#TIME#TIME#", "&#35;TIME&#35;TIME#"},  // names that share a sign
        {"##TIME##", "#&#35;TIME##"},
        {"#TIME", "#TIME"},
        {"TIME#", "TIME#"},
        {"#time#", "#time#"},
        {"# TIME #", "# TIME #"},
        {"#FFFFFF", "#FFFFFF"},
        {"#MARQUEE", "#MARQUEE"},
        {"#NOTAPART#", "#NOTAPART#"},
        {"<#CAPTION#>", "&lt;&#35;CAPTION#&gt;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectText(c.text, c.expected);
        // The same column serves for attribute values because no row here holds a tab or a line
        // feed.
        EXPECT_EQ(HtmlAttribute(c.text), c.expected);
    }
}

TEST(HtmlEscape, WhatAPageCannotShowBecomesTheReplacementCharacter)
{
    // A sequence that is right as far as it goes but stops early counts once: E2 82 gives one
    // replacement. Where the second byte cannot follow the lead, each byte counts for itself: ED
    // A0 80 gives three and F4 90 80 80 gives four.
    struct Case {
        const char* kind;
        std::string text;
        int replacements;  // how many U+FFFD the text becomes
    } cases[] = {
        {"NUL", std::string(1, '\0'), 1},
        {"U+0001", "\x01", 1},
        {"backspace", "\x08", 1},
        {"vertical tab", "\x0B", 1},
        {"form feed", "\x0C", 1},
        {"CR", "\r", 1},
        {"U+001F", "\x1F", 1},
        {"DEL", "\x7F", 1},
        {"U+0080", "\xC2\x80", 1},
        {"U+0085", "\xC2\x85", 1},
        {"U+009F", "\xC2\x9F", 1},
        {"U+FDD0", "\xEF\xB7\x90", 1},
        {"U+FDEF", "\xEF\xB7\xAF", 1},
        {"U+FFFE", "\xEF\xBF\xBE", 1},
        {"U+FFFF", "\xEF\xBF\xBF", 1},
        {"U+1FFFE", "\xF0\x9F\xBF\xBE", 1},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 1},
        {"continuation byte alone", "\x80", 1},
        {"Latin-1 byte", "\xE9", 1},
        {"lead byte alone", "\xC3", 1},
        {"sequence cut short", "\xE2\x82", 1},
        {"four-byte sequence cut short", "\xF0\x9F\x98", 1},
        {"overlong two bytes", "\xC0\xAF", 2},
        {"overlong three bytes", "\xE0\x80\xAF", 3},
        {"surrogate", "\xED\xA0\x80", 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 4},
        {"never a lead byte", "\xF5\x80", 2},
        {"byte FF", "\xFF", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string expected;
        for (int i = 0; i < c.replacements; ++i)
            expected += kFffd;
        // At the end of the text, and with a character after it that is read afresh.
        ExpectText(c.text, expected);
        ExpectText("<" + c.text + "A>", "&lt;" + expected + "A&gt;");
        EXPECT_EQ(HtmlAttribute(c.text), expected);
    }
}

// These rows skip `ExpectText`, which would hold them to the rules of `HtmlText`, where tab and
// line feed stay as they are.
TEST(HtmlEscape, AttributeValuesKeepTabsAndLineFeedsAsReferences)
{
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"#C0C0C0", "#C0C0C0"},
        {"O'Brien & \"Sons\" <b>", "O'Brien &amp; &quot;Sons&quot; &lt;b&gt;"},
        {"a\tb\nc\rd", "a&#9;b&#10;c" + kFffd + "d"},
        {"Zo\xC3\xAB\xC2\x85", "Zo\xC3\xAB" + kFffd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HtmlAttribute(c.text), c.expected);
        std::string out = "kept:";
        AppendHtmlAttribute(out, c.text);
        EXPECT_EQ(out, "kept:" + c.expected);
    }
}

TEST(HtmlEscape, NoByteGrowsBeyondTheStatedBound)
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text(3, static_cast<char>(byte));
        SCOPED_TRACE(byte);
        // A NUL alone becomes the eight bytes of `kFffd`, so the bound cannot be less than 8:
        // three bytes may grow to 24.
        EXPECT_LE(HtmlText(text).size(), text.size() * kHtmlEscapeGrowth);
        EXPECT_LE(HtmlAttribute(text).size(), text.size() * kHtmlEscapeGrowth);
    }
}
