#include "MarkedEscape.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// What a marked byte becomes, as eight bytes of which `size` count, and how many bytes of the text
// it stands for: the four characters of markup, or U+FFFD for a control and for the first byte of
// a character a page cannot show (C2 for a C1 control, EF for a noncharacter of the first plane,
// F0 to F4 for one of the others). Zero size: "#", left to the full escaping.
struct Escape {
    std::array<char, 8> bytes{};
    unsigned char size = 0;
    unsigned char length = 1;
};

constexpr std::array<Escape, 256> kEscapes = [] {
    std::array<Escape, 256> escapes{};
    const auto set = [&escapes](unsigned byte, std::string_view form) {
        Escape& escape = escapes[byte];
        for (std::size_t i = 0; i < form.size(); ++i)
            escape.bytes[i] = form[i];
        escape.size = static_cast<unsigned char>(form.size());
        escape.length = static_cast<unsigned char>(byte < 0x80 ? 1 : byte == 0xC2 ? 2 : byte == 0xEF ? 3 : 4);
    };
    for (unsigned byte = 0; byte < 256; ++byte)
        set(byte, "&#65533;");
    set('&', "&amp;");
    set('<', "&lt;");
    set('>', "&gt;");
    set('"', "&quot;");
    escapes['#'] = Escape{};
    return escapes;
}();

// Copies a run between marked bytes, where `readable` bytes of the text lie from its start on.
// Most runs are short: where sixteen bytes can be read, one of up to sixteen goes in one move of
// sixteen, else in two overlapping moves of sixteen bytes or less; the room kept for the text
// covers both.
inline char* CopyRun(char* out, const char* from, std::size_t size, std::size_t readable)
{
    if (size <= 16 && readable >= 16) {
        std::memcpy(out, from, 16);
    } else if (size <= 16) {
        if (size >= 8) {
            std::memcpy(out, from, 8);
            std::memcpy(out + size - 8, from + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(out, from, 4);
            std::memcpy(out + size - 4, from + size - 4, 4);
        } else {
            for (std::size_t i = 0; i < size; ++i)
                out[i] = from[i];
        }
    } else {
        std::memcpy(out, from, size);
    }
    return out + size;
}

// Both forms, the second with each quote written twice: its second quote, marked too, is passed over.
template <bool kQuotesDoubled>
char* PutMarked(char* out, std::string_view text, const std::uint64_t* marks, std::size_t offset)
{
    const std::size_t end = offset + text.size();
    std::size_t from = 0;  // in `text`: the first byte not yet written
    for (std::size_t word = offset / 64; word * 64 < end; ++word) {
        std::uint64_t bits = marks[word];
        if (word == offset / 64)
            bits &= ~std::uint64_t{0} << (offset % 64);
        if ((word + 1) * 64 > end)
            bits &= ~std::uint64_t{0} >> ((word + 1) * 64 - end);
        for (; bits != 0; bits &= bits - 1) {
            const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits)) - offset;
            if (kQuotesDoubled && at < from)
                continue;
            const Escape& escape = kEscapes[static_cast<unsigned char>(text[at])];
            if (escape.size == 0)
                return nullptr;
            out = CopyRun(out, text.data() + from, at - from, text.size() - from);
            // Eight bytes whatever the escape's size: the room kept for the byte covers them.
            std::memcpy(out, escape.bytes.data(), 8);
            out += escape.size;
            from = at + escape.length + (kQuotesDoubled && text[at] == '"' ? 1 : 0);
        }
    }
    return CopyRun(out, text.data() + from, text.size() - from, text.size() - from);
}

// The plain forms of both.
bool AppendPlain(
    std::string& out, std::string_view text, const std::uint64_t* marks, std::size_t offset, bool quotesDoubled)
{
    const std::size_t start = out.size();
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t bit = offset + at;
        if ((marks[bit / 64] >> (bit % 64) & 1) == 0)
            continue;
        const Escape& escape = kEscapes[static_cast<unsigned char>(text[at])];
        if (escape.size == 0) {
            out.resize(start);
            return false;
        }
        out.append(text, from, at - from);
        out.append(escape.bytes.data(), escape.size);
        from = at + escape.length;
        if (quotesDoubled && text[at] == '"')
            ++from;
        at = from - 1;
    }
    out.append(text, from, text.size() - from);
    return true;
}

}  // namespace

char* PutMarkedHtmlText(char* out, std::string_view text, const std::uint64_t* marks, std::size_t offset)
{
    return PutMarked<false>(out, text, marks, offset);
}

char* PutMarkedQuotedHtmlText(char* out, std::string_view text, const std::uint64_t* marks, std::size_t offset)
{
    return PutMarked<true>(out, text, marks, offset);
}

bool AppendMarkedHtmlText(std::string& out, std::string_view text, const std::uint64_t* marks, std::size_t offset)
{
    const std::size_t start = out.size();
    out.resize(start + MarkedHtmlTextRoom(text.size()));
    char* const end = PutMarkedHtmlText(out.data() + start, text, marks, offset);
    out.resize(end == nullptr ? start : static_cast<std::size_t>(end - out.data()));
    return end != nullptr;
}

namespace marked_escape_plain {

bool AppendText(std::string& out, std::string_view text, const std::uint64_t* marks, std::size_t offset)
{
    return AppendPlain(out, text, marks, offset, false);
}

bool AppendQuotedText(std::string& out, std::string_view text, const std::uint64_t* marks, std::size_t offset)
{
    return AppendPlain(out, text, marks, offset, true);
}

}  // namespace marked_escape_plain
