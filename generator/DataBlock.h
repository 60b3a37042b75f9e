// DataBlock: a large modern page's rows as one compact block of text that its script reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/// `PutField`, with a cell of 8 to 16 bytes that goes in as it is, as nearly every cell of a
/// large table does, copied on the spot.
inline char* PutFieldInline(char* out, std::string_view cell, Needs& needs)
{
#if defined(__SSE2__)
    if (cell.size() >= 8 && cell.size() <= 16) {
        std::uint64_t first;
        std::uint64_t last;
        std::memcpy(&first, cell.data(), sizeof first);
        std::memcpy(&last, cell.data() + cell.size() - 8, sizeof last);
        const __m128i v = _mm_set_epi64x(static_cast<long long>(last), static_cast<long long>(first));
        // Signed, so that bytes above ASCII count as below the space too.
        const __m128i odd
            = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\x7F')));
        const __m128i marked = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')),
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))));
        if (_mm_movemask_epi8(_mm_or_si128(odd, marked)) == 0) {
            std::memcpy(out, &first, sizeof first);
            std::memcpy(out + cell.size() - 8, &last, sizeof last);
            return out + cell.size();
        }
    }
#endif
    return PutField(out, cell, needs);
}

/// Puts the first line of `lines`, up to and with its LF, as a row of the block, when every
/// one of its fields (the texts between its `delimiter`s) goes in as it is (printable ASCII other
/// than a backslash, "&" and "<") and there are `fields` of them: a copy of the line with each
/// delimiter a TAB. Returns the row's end and sets `lineBytes` to the line's size with its LF;
/// null, with some of `out` written, for any other line and when `lines` holds no LF. `out` has
/// room for `lines.size()` bytes.
char* PutPlainRow(char* out, std::string_view lines, char delimiter, std::size_t fields, std::size_t& lineBytes);

/// `PutPlainRow` for each of the rows that lie whole in `lines`, up to the first that is not put
/// so: the bytes of the rows put, which are as many as it writes; `rows` says how many there
/// are. Made for many rows at once, in two quick looks at their bytes.
std::size_t PutPlainRows(char* out, std::string_view lines, char delimiter, std::size_t fields, std::size_t& rows);

/// The separators, for the writer of the rows.
inline constexpr char kFieldEnd = '\t';
inline constexpr char kRowEnd = '\n';

}  // namespace data_block
