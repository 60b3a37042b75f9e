// DataBlock: a large modern page's rows as one compact block of text that its script reads.
#pragma once

#include <cstddef>
#include <string_view>

namespace data_block {

/// The most bytes that `PutField` makes of one byte of a cell.
inline constexpr std::size_t kGrowth = 3;

/// What the fields put so far have needed; the page's script reads the block faster without.
struct Needs {
    bool escapes = false;  ///< some field holds a backslash escape
    bool links = false;    ///< some field holds a link
};

/// The block's rows are lines ending in LF and their fields are separated by TAB. A field is the
/// text of the cell's markup as a browser shows it, with character references decoded, a `<br>`
/// as a line break and other tags left out; a cell that is one link (`<a href="...">text</a>`) keeps its address after
/// the text, behind "\|", when `modern_text::IsSafeLink` accepts it. In the text and the address, a backslash, TAB, LF,
/// CR, "<" and "&" are written "\\", "\t", "\n", "\r", "\l" and "\a", so that the block, the text of a template
/// element, holds no markup and no character reference and cannot end early, and a browser reads it exactly as written;
/// what a page must not hold becomes U+FFFD, as `modern_text::PutText` makes it. U+2028 and U+2029 are data like any
/// other.
///
/// Puts the field of `cell` at `out`, which has room for `kGrowth` times its size; returns its end.
char* PutField(char* out, std::string_view cell, Needs& needs);

/// The separators, for the writer of the rows.
inline constexpr char kFieldEnd = '\t';
inline constexpr char kRowEnd = '\n';

}  // namespace data_block
