#include "HtmlEscape.h"

#include "HtmlEscapePlain.h"
#include "PageTemplates.h"
#include "Utf8Sequence.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view kReplacement = "&#65533;";
constexpr std::string_view kNumberSign = "&#35;";

// The template parts that the page's texts are filled into, by name: a text that named one would
// bring that part in where it stands.
constexpr std::string_view kPlaceholders[] = {
    page_templates::kTitle,
    page_templates::kAuthor,
    page_templates::kBkColor,
    page_templates::kTextColor,
    page_templates::kMarquee,
    page_templates::kCaption,
    page_templates::kScrollText,
    page_templates::kHeadline,
    page_templates::kCellContent,
    page_templates::kLink,
    page_templates::kLinkText,
    page_templates::kTime,
};

// Whether `rest`, which starts with "#", starts with the name of a template part.
bool NamesTemplatePart(std::string_view rest)
{
    for (const std::string_view placeholder : kPlaceholders)
        if (rest.starts_with(placeholder))
            return true;
    return false;
}

// What each ASCII character becomes; empty for those copied as they are.
constexpr std::array<std::string_view, 128> MakeEscapes(bool attribute)
{
    std::array<std::string_view, 128> table{};
    for (std::size_t c = 0; c < 0x20; ++c)
        table[c] = kReplacement;
    table[0x7F] = kReplacement;
    table['\t'] = attribute ? "&#9;" : "";
    table['\n'] = attribute ? "&#10;" : "";
    table['&'] = "&amp;";
    table['<'] = "&lt;";
    table['>'] = "&gt;";
    table['"'] = "&quot;";
    table['#'] = kNumberSign;  // only where it begins the name of a template part
    return table;
}

constexpr std::array<std::string_view, 128> kTextEscapes = MakeEscapes(false);
constexpr std::array<std::string_view, 128> kAttributeEscapes = MakeEscapes(true);
// The ASCII characters that HtmlText keeps, as a compact table for the look at every cell.
constexpr std::array<bool, 128> kKeptAsText = [] {
    std::array<bool, 128> table{};
    for (std::size_t c = 0; c < 128; ++c)
        table[c] = kTextEscapes[c].empty();
    return table;
}();

// The C1 controls and the noncharacters, beyond ASCII.
constexpr bool CannotShow(char32_t codePoint)
{
    return codePoint <= 0x9F || (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
}

template <bool Attribute> void AppendPlain(std::string& out, std::string_view text)
{
    const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t from = 0;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = data[i];
        std::string_view escape;
        std::size_t length = 1;
        if (c < 0x80) {
            escape = Attribute ? kAttributeEscapes[c] : kTextEscapes[c];
        } else {
            const utf8::Sequence sequence = utf8::Read(data + i, size - i);
            length = sequence.length;
            if (!sequence.wellFormed || CannotShow(sequence.codePoint))
                escape = kReplacement;
        }
        if (!escape.empty() && (c != '#' || NamesTemplatePart(text.substr(i)))) {
            out.append(text, from, i - from);
            out += escape;
            from = i + length;
        }
        i += length;
    }
    out.append(text, from, size - from);
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

constexpr bool HasByte(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t x = word ^ (kOnes * byte);
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// Whether one of the eight bytes may need a look: anything but the printable ASCII characters
// other than & < > " and #.
constexpr bool MayNeedLook(std::uint64_t word)
{
    const std::uint64_t low = word & ~kHighs;
    const bool outside = ((word | (low + kOnes) | ~(low + 0x60 * kOnes)) & kHighs) != 0;  // < 0x20, DEL, > DEL
    // '<' and '>' differ in one bit only, and so do '"' and '#': one test finds either of a pair.
    static_assert(('<' | 0x02) == '>' && ('"' | 0x01) == '#');
    return outside || HasByte(word, '&') || HasByte(word & ~(kOnes * 0x02), '<') || HasByte(word & ~kOnes, '"');
}

// The bytes of a text of fewer than eight as one word, without a loop: loads that overlap cover
// every byte, and spaces, which need no look, fill the rest.
std::uint64_t ShortWord(const char* data, std::size_t size)
{
    if (size >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, data, sizeof first);
        std::memcpy(&last, data + size - 4, sizeof last);
        return first | (std::uint64_t{last} << 32);
    }
    std::uint64_t word = 0x20 * kOnes;
    if (size != 0) {
        const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(data[i])}; };
        word = (word & ~0xFFFFFFull) | byte(0) | (byte(size / 2) << 8) | (byte(size - 1) << 16);
    }
    return word;
}

// A bit per byte, the high one, for every byte that may need a look: MayNeedLook, byte by byte.
// Only the lowest bit set is exact (a match may set bits above it), which is all a search needs.
constexpr std::uint64_t LookBits(std::uint64_t word)
{
    const std::uint64_t low = word & ~kHighs;
    const std::uint64_t outside = (word | (low + kOnes) | ~(low + 0x60 * kOnes)) & kHighs;
    const auto matches = [](std::uint64_t w, unsigned char byte) {
        const std::uint64_t x = w ^ (kOnes * byte);
        return (x - kOnes) & ~x & kHighs;
    };
    return outside | matches(word, '&') | matches(word & ~(kOnes * 0x02), '<') | matches(word & ~kOnes, '"');
}

// The first byte at or after `from` that may need a look, or `size`.
std::size_t NextLook(const unsigned char* data, std::size_t from, std::size_t size)
{
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, sizeof word);
            if (const std::uint64_t bits = LookBits(word))
                return i + (static_cast<std::size_t>(std::countr_zero(bits)) >> 3);
        }
    }
    for (; i < size; ++i) {
        const unsigned char c = data[i];
        if (c >= 0x80 || c < 0x20 || !kKeptAsText[c])
            return i;
    }
    return size;
}

// The character at `at` (its first byte above ASCII): its length, and whether a page shows it as
// itself. The common letters are told from their bytes; the rest are read in full. For bytes of
// no well-formed sequence, the length is that of the ill-formed start, as `utf8::Read` gives it.
struct Character {
    std::size_t length;
    bool shown;
};
Character CharacterAt(const unsigned char* at, std::size_t size)
{
    const unsigned char lead = at[0];
    if (lead >= 0xC2 && lead <= 0xDF && size >= 2 && (at[1] & 0xC0) == 0x80)
        return {2, lead != 0xC2 || at[1] >= 0xA0};  // C2 80 to C2 9F: the C1 controls
    if (lead >= 0xE1 && lead <= 0xEC && size >= 3 && (at[1] & 0xC0) == 0x80 && (at[2] & 0xC0) == 0x80)
        return {3, true};  // U+1000 to U+CFFF: no control, no noncharacter, no surrogate
    const utf8::Sequence sequence = utf8::Read(at, size);
    return {sequence.length, sequence.wellFormed && !CannotShow(sequence.codePoint)};
}

// Escaping on runs: the bytes up to the next one that may need a look are taken in one search,
// and copied in one append once the next escape is found.
template <bool Attribute> void Append(std::string& out, std::string_view text)
{
    const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t from = 0;
    const auto replace = [&](std::size_t at, std::size_t length, std::string_view escape) {
        out.append(text, from, at - from);
        out += escape;
        from = at + length;
    };
    for (std::size_t i = NextLook(data, 0, size); i < size; i = NextLook(data, i, size)) {
        const unsigned char c = data[i];
        if (c < 0x80) {
            const std::string_view escape = Attribute ? kAttributeEscapes[c] : kTextEscapes[c];
            if (!escape.empty() && (c != '#' || NamesTemplatePart(text.substr(i))))
                replace(i, 1, escape);
            ++i;
            continue;
        }
        // The characters of a word beyond ASCII, up to the ASCII byte that ends it.
        do {
            const Character character = CharacterAt(data + i, size - i);
            if (!character.shown)
                replace(i, character.length, kReplacement);
            i += character.length;
        } while (i < size && data[i] >= 0x80);
    }
    out.append(text, from, size - from);
}

bool IsAsIsPlain(std::string_view text) noexcept
{
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c == '#') {
            if (NamesTemplatePart(text.substr(i)))
                return false;
            ++i;
            continue;
        }
        if (c < 0x80) {
            if (!kKeptAsText[c])
                return false;
            ++i;
            continue;
        }
        const utf8::Sequence sequence = utf8::Read(bytes + i, size - i);
        if (!sequence.wellFormed || CannotShow(sequence.codePoint))
            return false;
        i += sequence.length;
    }
    return true;
}
}  // namespace

std::string HtmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendHtmlText(out, text);
    return out;
}

void AppendHtmlText(std::string& out, std::string_view text)
{
    Append<false>(out, text);
}

std::string HtmlAttribute(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendHtmlAttribute(out, text);
    return out;
}

void AppendHtmlAttribute(std::string& out, std::string_view text)
{
    Append<true>(out, text);
}

bool IsHtmlTextAsIs(std::string_view text) noexcept
{
    const char* const data = text.data();
    const std::size_t size = text.size();
    // Eight bytes at a time first, the last eight overlapping the loop's; most texts end there.
    if (size < 8) {
        if (!MayNeedLook(ShortWord(data, size)))
            return true;
    } else {
        bool look = false;
        std::uint64_t word;
        for (std::size_t i = 0; i + 8 <= size && !look; i += 8) {
            std::memcpy(&word, data + i, sizeof word);
            look = MayNeedLook(word);
        }
        std::memcpy(&word, data + size - 8, sizeof word);
        if (!look && !MayNeedLook(word))
            return true;
    }
    // Then from one byte that needs a look to the next.
    const auto* const bytes = reinterpret_cast<const unsigned char*>(data);
    for (std::size_t i = NextLook(bytes, 0, size); i < size; i = NextLook(bytes, i, size)) {
        const unsigned char c = bytes[i];
        if (c == '#') {
            if (NamesTemplatePart(text.substr(i)))
                return false;
            ++i;
        } else if (c < 0x80) {
            if (!kKeptAsText[c])
                return false;
            ++i;
        } else {
            do {
                const Character character = CharacterAt(bytes + i, size - i);
                if (!character.shown)
                    return false;
                i += character.length;
            } while (i < size && bytes[i] >= 0x80);
        }
    }
    return true;
}

namespace html_escape_plain {

void AppendText(std::string& out, std::string_view text)
{
    AppendPlain<false>(out, text);
}

void AppendAttribute(std::string& out, std::string_view text)
{
    AppendPlain<true>(out, text);
}

bool IsTextAsIs(std::string_view text) noexcept
{
    return IsAsIsPlain(text);
}

}  // namespace html_escape_plain
