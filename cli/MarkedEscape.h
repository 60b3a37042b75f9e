// MarkedEscape: the HTML escaping of a text whose bytes to look at are marked already, so that
// only those are looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// The room that `PutMarkedHtmlText` needs for a text of `size` bytes.
constexpr std::size_t MarkedHtmlTextRoom(std::size_t size)
{
    return 8 * size + 16;
}

/// Writes `HtmlText(text)` at `out`, which has `MarkedHtmlTextRoom(text.size())` bytes of room,
/// for a well-formed UTF-8 `text` whose bytes that escaping may change are marked
/// (`text_scan::MarkBytesToLookAt`) from bit `offset` of `marks` on: the runs between the marked
/// bytes are copied whole, and no other byte is read. Returns the end of what was written, or
/// null for a text with a marked "#", which the full escaping looks at instead (the room's bytes
/// are then any).
char* PutMarkedHtmlText(char* out, std::string_view text, const std::uint64_t* marks, std::size_t offset);

/// `PutMarkedHtmlText` for a text that stands as it did between the quotes of a CSV field, each
/// quote in it written twice (and both marked, as a quote is): the text with every such pair read
/// as one quote.
char* PutMarkedQuotedHtmlText(char* out, std::string_view text, const std::uint64_t* marks, std::size_t offset);

/// `PutMarkedHtmlText` appended to `out`. Returns false, with `out` as it was, for a text with a
/// marked "#".
bool AppendMarkedHtmlText(std::string& out, std::string_view text, const std::uint64_t* marks, std::size_t offset);

/// The same escaping a marked byte at a time, as plainly as it can be written: what the tests and
/// the fuzz target hold `PutMarkedHtmlText` to.
namespace marked_escape_plain {

/// `AppendMarkedHtmlText`, each run and escape appended on its own.
bool AppendText(std::string& out, std::string_view text, const std::uint64_t* marks, std::size_t offset);
/// `PutMarkedQuotedHtmlText`, appended as `AppendText` appends.
bool AppendQuotedText(std::string& out, std::string_view text, const std::uint64_t* marks, std::size_t offset);

}  // namespace marked_escape_plain
