#include "MarkedEscape.h"

#include <bit>

namespace {

// What a marked byte becomes: the four characters of markup, or U+FFFD for a control and for
// the first byte of a character a page cannot show.
std::string_view EscapeOf(unsigned char byte)
{
    switch (byte) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return "&#65533;";
    }
}

// The bytes of the character that a marked byte beyond ASCII begins: C2 for a C1 control, EF
// for a noncharacter of the first plane, F0 to F4 for one of the others.
std::size_t LengthOf(unsigned char byte)
{
    return byte < 0x80 ? 1 : byte == 0xC2 ? 2 : byte == 0xEF ? 3 : 4;
}

}  // namespace

bool AppendMarkedHtmlText(std::string& out, std::string_view text, const std::uint64_t* marks, std::size_t offset)
{
    const std::size_t start = out.size();
    const std::size_t end = offset + text.size();
    std::size_t from = 0;  // in `text`: the first byte not yet appended
    for (std::size_t word = offset / 64; word * 64 < end; ++word) {
        std::uint64_t bits = marks[word];
        if (word == offset / 64)
            bits &= ~std::uint64_t{0} << (offset % 64);
        if ((word + 1) * 64 > end)
            bits &= ~std::uint64_t{0} >> ((word + 1) * 64 - end);
        for (; bits != 0; bits &= bits - 1) {
            const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits)) - offset;
            const auto byte = static_cast<unsigned char>(text[at]);
            if (byte == '#') {
                out.resize(start);
                return false;
            }
            out.append(text, from, at - from);
            out += EscapeOf(byte);
            from = at + LengthOf(byte);
        }
    }
    out.append(text, from, text.size() - from);
    return true;
}
