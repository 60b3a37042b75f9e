// MailLink: CSV mode's mail links, made only of cells that hold an address in angle brackets.
#pragma once

#include "HtmlEscape.h"

#include <cstddef>
#include <string>
#include <string_view>

/// True when `cell` is "<", an address and ">": some text, "@" and some text, with no white
/// space, quotes or angle brackets. Markup such as "<b>" or "<i id="c">x</i>" is none.
[[nodiscard]] bool IsMailLinkCell(std::string_view cell);

/// Appends the mail link to the address of a cell that `IsMailLinkCell` accepts:
/// `<a href="mailto:ADDRESS">ADDRESS</a>`, the address percent-encoded in the link as a URL
/// takes it (RFC 3986 and 6068, UTF-8 byte by byte) and HTML-escaped in the text.
///
///     AppendMailLink(out, "<ann&bob@example.org>");
///     // <a href="mailto:ann%26bob@example.org">ann&amp;bob@example.org</a>
void AppendMailLink(std::string& out, std::string_view cell);

/// The most bytes that `AppendMailLink` makes of a cell of `size` bytes.
constexpr std::size_t MailLinkSizeBound(std::size_t size)
{
    return size * (3 + kHtmlEscapeGrowth) + 24;
}
