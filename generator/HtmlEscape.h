// HtmlEscape: plain text from outside made into HTML text or an attribute value of a page.
#pragma once

#include "QuorvelExport.h"

#include <cstddef>
#include <string>
#include <string_view>

/// Texts given to `Quorvel` go into the page as markup. A text that comes from outside (a file,
/// a user, a database) goes through one of these first, so that it shows as written and cannot
/// add markup or script to the page:
///
///     page.AddCellRow(HtmlText(customer.name), HtmlText(customer.note));
///     Quorvel page(HtmlText(title), HtmlAttribute(author), ...);  // the author is an attribute
///
/// Both take UTF-8 and give UTF-8. `&`, `<`, `>` and `"` become `&amp;`, `&lt;`, `&gt;` and
/// `&quot;`, and the `#` that begins the name of one of the page's template parts (`#TITLE#`,
/// `#MARQUEE#`, `#TIME#`, ...) becomes `&#35;`, so that no text brings a part of the template in
/// where it stands when the page is filled; a `#` anywhere else stays. A character that a page cannot show as itself
/// becomes U+FFFD, written `&#65533;`: the controls other than TAB and LF (NUL, U+0001 to U+001F, DEL, U+0080 to
/// U+009F), the noncharacters (U+FDD0 to U+FDEF, and U+FFFE and U+FFFF in every plane), and each run of bytes that is
/// not well-formed UTF-8. Everything else is copied unchanged.

/// The most bytes that escaping makes of one byte of text ("&#65533;" for a NUL).
inline constexpr std::size_t kHtmlEscapeGrowth = 8;

/// `text` as the content of an element: a table cell, the title, the caption.
[[nodiscard]] QUORVEL_API std::string HtmlText(std::string_view text);
/// Appends `HtmlText(text)` to `out`.
QUORVEL_API void AppendHtmlText(std::string& out, std::string_view text);

/// `text` as the value of an attribute in double quotes, as the page's templates write them
/// (`content="..."`): as `HtmlText`, and TAB and LF become `&#9;` and `&#10;`, since HTML 4
/// readers drop or fold them in attribute values.
[[nodiscard]] QUORVEL_API std::string HtmlAttribute(std::string_view text);
/// Appends `HtmlAttribute(text)` to `out`.
QUORVEL_API void AppendHtmlAttribute(std::string& out, std::string_view text);

/// True when `HtmlText(text)` is `text` itself, so that it can go into the page without a copy.
/// Looks at eight bytes at a time; a short text costs a load or two.
[[nodiscard]] QUORVEL_API bool IsHtmlTextAsIs(std::string_view text) noexcept;
