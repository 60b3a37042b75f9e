// HtmlEscape: plain text made safe to stand in a page as text or as an attribute value.
#pragma once

#include "ByteScan.h"

#include <cstddef>
#include <string>
#include <string_view>

/// The most bytes that escaping turns one byte into ("&quot;").
inline constexpr std::size_t kHtmlEscapeGrowth = 6;

/// True when `text` holds a character that escaping changes: & < > or ".
[[nodiscard]] inline bool NeedsHtmlEscape(std::string_view text) noexcept
{
    return byte_scan::ContainsAny<'&', '<', '>', '"'>(text.data(), text.size());
}

/// Appends `text` to `out` with & < > " written as &amp; &lt; &gt; &quot;; everything else,
/// bytes of UTF-8 sequences included, is copied unchanged.
void AppendHtmlEscaped(std::string& out, std::string_view text);

/// `text` escaped as by `AppendHtmlEscaped`.
[[nodiscard]] std::string HtmlEscape(std::string_view text);

/// Appends a table cell's text escaped, except that a text of the mail-link form (first
/// character "<", last ">", at least two characters) keeps those two brackets around its
/// escaped inner text, so that the generator still turns it into a mail link.
void AppendHtmlEscapedCell(std::string& out, std::string_view cell);
