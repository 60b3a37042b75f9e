// Utf8Sequence: one UTF-8 sequence read as the Unicode standard defines the well-formed ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace utf8 {

/// What the bytes at a place hold: one character, or the start of bytes that are none.
struct Sequence {
    std::size_t length;  ///< the bytes of the character; else those of the ill-formed start (1 or more)
    char32_t codePoint;  ///< the character, when `wellFormed`
    bool wellFormed;     ///< a whole, well-formed sequence: no overlong form, surrogate or value past U+10FFFF
    bool cutShort;       ///< not well-formed only because the bytes ended inside it
};

/// The sequence at the start of the `size` bytes at `at` (at least one, the first above ASCII).
/// When it is not well-formed, `length` counts the bytes that still began a sequence: they stand
/// for one U+FFFD, as browsers decode them.
constexpr Sequence Read(const unsigned char* at, std::size_t size)
{
    const unsigned char lead = at[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // shorter forms are overlong
        if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // past U+10FFFF
    } else {
        return {1, 0, false, false};
    }
    char32_t codePoint = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= size)
            return {i, 0, false, true};
        if (at[i] < low || at[i] > high)
            return {i, 0, false, false};
        codePoint = (codePoint << 6) | (at[i] & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {length, codePoint, true, false};
}

/// The index of the first byte at or after `from` that is not ASCII, or `size`. Whole blocks are
/// tested at once, since pages and most input are nearly all ASCII.
inline std::size_t SkipAscii(const unsigned char* bytes, std::size_t from, std::size_t size)
{
    std::size_t i = from;
#if defined(__SSE2__)
    for (; i + 64 <= size; i += 64) {
        const auto load
            = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + at)); };
        const __m128i any = _mm_or_si128(_mm_or_si128(load(0), load(16)), _mm_or_si128(load(32), load(48)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
#endif
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if ((word & 0x8080808080808080ull) != 0)
            break;
    }
    while (i < size && bytes[i] < 0x80)
        ++i;
    return i;
}

}  // namespace utf8
