// ByteScan: finding any of a few bytes in a text, eight bytes at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace byte_scan {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ull;

/// Sets the high bit of every byte of `word` that equals `byte`; bytes above the first match
/// may be flagged wrongly, so only the lowest flag (and whether there is one) is exact.
constexpr std::uint64_t Matches(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t x = word ^ (kOnes * byte);
    return (x - kOnes) & ~x & kHighs;
}

/// The first byte in [at, end) that is one of `bytes`, or `end`.
template <unsigned char... Bytes> const char* FindAny(const char* at, const char* end)
{
    if constexpr (std::endian::native == std::endian::little) {
        // On little-endian machines the lowest byte of the word is the first in memory.
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            if (const std::uint64_t hits = (Matches(word, Bytes) | ...))
                return at + (std::countr_zero(hits) >> 3);
            at += 8;
        }
    }
    while (at < end && ((static_cast<unsigned char>(*at) != Bytes) && ...))
        ++at;
    return at;
}

/// The first byte in [at, end) that is `a`, `b` or `c`, or `end`: `FindAny` for bytes known only
/// at run time.
inline const char* FindAnyOf(const char* at, const char* end, unsigned char a, unsigned char b, unsigned char c)
{
    if constexpr (std::endian::native == std::endian::little) {
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            if (const std::uint64_t hits = Matches(word, a) | Matches(word, b) | Matches(word, c))
                return at + (std::countr_zero(hits) >> 3);
            at += 8;
        }
    }
    while (at < end) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte == a || byte == b || byte == c)
            break;
        ++at;
    }
    return at;
}

/// True when one of `bytes` (none of them zero) occurs in the `size` bytes at `at`. Short texts,
/// such as the cells of a table, take one or two word loads and no loop over bytes.
template <unsigned char... Bytes> bool ContainsAny(const char* at, std::size_t size)
{
    static_assert(((Bytes != 0) && ...), "the zero bytes that pad a short text must not match");
    const auto any = [](std::uint64_t word) { return (Matches(word, Bytes) | ...) != 0; };
    std::uint64_t word = 0;
    if (size < 8) {
        if (size != 0)
            std::memcpy(&word, at, size);
        return any(word);
    }
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        std::memcpy(&word, at + i, sizeof word);
        if (any(word))
            return true;
    }
    std::memcpy(&word, at + size - 8, sizeof word);  // the last bytes, overlapping the loop's
    return any(word);
}

}  // namespace byte_scan
