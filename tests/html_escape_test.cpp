#include "HtmlEscape.h"

#include <gtest/gtest.h>

#include <string>

TEST(HtmlEscape, EscapesTheFourMarkupCharactersOnly)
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
        {"it's #TITLE# %s \\", "it's #TITLE# %s \\"},
        {"Zo\xC3\xAB \xE2\x82\xAC \xFF", "Zo\xC3\xAB \xE2\x82\xAC \xFF"},
        {std::string("a\0<", 3), std::string("a\0&lt;", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HtmlEscape(c.text), c.expected);
        EXPECT_EQ(NeedsHtmlEscape(c.text), c.text != c.expected);
        std::string out = "kept:";
        AppendHtmlEscaped(out, c.text);
        EXPECT_EQ(out, "kept:" + c.expected);
    }
}

TEST(HtmlEscape, MailLinkCellKeepsItsOuterBrackets)
{
    struct Case {
        std::string cell;
        std::string expected;
    } cases[] = {
        {"<ann@example.org>", "<ann@example.org>"},
        {"<a&b@x.org>", "<a&amp;b@x.org>"},
        {"<\"x\">", "<&quot;x&quot;>"},
        {"<b>bold</b>", "<b&gt;bold&lt;/b>"},
        {"<<x>>", "<&lt;x&gt;>"},
        {"<>", "<>"},
        {"<", "&lt;"},
        {">", "&gt;"},
        {"<open", "&lt;open"},
        {"close>", "close&gt;"},
        {" <a@b.org>", " &lt;a@b.org&gt;"},
        {"<a@b.org> ", "&lt;a@b.org&gt; "},
        {"a & b", "a &amp; b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        std::string out;
        AppendHtmlEscapedCell(out, c.cell);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(HtmlEscape, NoByteGrowsBeyondTheStatedBound)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text(3, static_cast<char>(byte));
        SCOPED_TRACE(byte);
        EXPECT_LE(HtmlEscape(text).size(), text.size() * kHtmlEscapeGrowth);
        std::string cell;
        AppendHtmlEscapedCell(cell, "<" + text + ">");
        EXPECT_LE(cell.size(), (text.size() + 2) * kHtmlEscapeGrowth);
    }
}
