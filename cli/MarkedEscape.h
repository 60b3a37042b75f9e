// MarkedEscape: the HTML escaping of a text whose bytes to look at are marked already, so that
// only those are looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// Appends `HtmlText(text)` to `out`, for a well-formed UTF-8 `text` whose bytes that escaping
/// may change are marked (`text_scan::MarkBytesToLookAt`) from bit `offset` of `marks` on: the
/// runs between the marked bytes are copied whole, and no other byte is read. Returns false, with
/// `out` as it was, for a text with a marked "#", which the full escaping looks at instead.
bool AppendMarkedHtmlText(std::string& out, std::string_view text, const std::uint64_t* marks, std::size_t offset);
