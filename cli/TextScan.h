// TextScan: the look at every byte of a chunk of input, done in blocks with vector instructions
// where the processor has them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace text_scan {

/// The number of 64-bit words of marks that a text of `size` bytes takes: one bit a byte.
constexpr std::size_t MarkWords(std::size_t size)
{
    return (size + 63) / 64;
}

/// How many bytes at the start of `bytes` are known to be whole, well-formed UTF-8 characters:
/// the blocks found well-formed, less the character that the last one ends inside. It is at most
/// the length of the well-formed start, and may be less (up to a block and a character); the
/// rest is read a character at a time.
[[nodiscard]] std::size_t WellFormedStart(std::string_view bytes) noexcept;

/// Sets a bit in `marks` (`MarkWords(utf8.size())` words, bit `i % 64` of word `i / 64`) for
/// each byte of `utf8`, which is well-formed, that HTML escaping may change or replace: & < > "
/// and #, the controls other than TAB and LF, DEL, and the first byte of a C1 control (C2 80 to
/// C2 9F) and of a noncharacter (EF B7 90 to EF B7 AF, EF BF BE and EF BF BF, and their
/// four-byte forms in every plane). Found by their bytes alone, with no decoding. The other
/// bits are cleared.
void MarkBytesToLookAt(std::string_view utf8, std::uint64_t* marks) noexcept;

/// Sets a bit (as `MarkBytesToLookAt` does) in `fieldEnds` for each byte of `text` that is
/// `delimiter`, CR or LF, and in `quotedStops` for each that is a double quote, CR or LF: the
/// bytes at which a CSV reader stops outside quotes and inside them. The other bits are cleared.
void MarkStructure(
    std::string_view text, char delimiter, std::uint64_t* fieldEnds, std::uint64_t* quotedStops) noexcept;

/// The first marked byte at or after `from` of the `size` bytes that `marks` were made for, or
/// `size`.
[[nodiscard]] inline std::size_t NextMarked(const std::uint64_t* marks, std::size_t from, std::size_t size) noexcept
{
    if (from >= size)
        return size;
    std::size_t word = from / 64;
    std::uint64_t bits = marks[word] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
        if (++word * 64 >= size)
            return size;
        bits = marks[word];
    }
    const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    return at < size ? at : size;
}

/// True when one of the bytes [from, to) of the text that `marks` were made for is marked.
[[nodiscard]] inline bool AnyMarked(const std::uint64_t* marks, std::size_t from, std::size_t to) noexcept
{
    if (from >= to)
        return false;
    const std::size_t first = from / 64;
    const std::size_t last = (to - 1) / 64;
    const std::uint64_t head = ~std::uint64_t{0} << (from % 64);
    const std::uint64_t tail = ~std::uint64_t{0} >> (63 - (to - 1) % 64);
    if (first == last)
        return (marks[first] & head & tail) != 0;
    if ((marks[first] & head) != 0 || (marks[last] & tail) != 0)
        return true;
    for (std::size_t word = first + 1; word < last; ++word)
        if (marks[word] != 0)
            return true;
    return false;
}

}  // namespace text_scan

/// The same look a byte and a character at a time, as plainly as it can be written: what the tests
/// and the fuzz target hold the block forms to, and what a build without vector kernels uses.
namespace text_scan_plain {

/// The length of the longest start of `bytes` that is whole, well-formed UTF-8 characters.
[[nodiscard]] std::size_t WellFormedStart(std::string_view bytes) noexcept;
/// `text_scan::MarkBytesToLookAt`, a character at a time.
void MarkBytesToLookAt(std::string_view utf8, std::uint64_t* marks) noexcept;
/// `text_scan::MarkStructure`, a byte at a time.
void MarkStructure(
    std::string_view text, char delimiter, std::uint64_t* fieldEnds, std::uint64_t* quotedStops) noexcept;

}  // namespace text_scan_plain
