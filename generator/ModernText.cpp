#include "ModernText.h"

#include "Utf8Sequence.h"

#include <array>
#include <cstring>

namespace modern_text {
namespace {

// U+FFFD in UTF-8, as bytes rather than a string: it is copied, never ended.
constexpr std::array<char, 3> kReplacement = {'\xEF', '\xBF', '\xBD'};

// The C1 controls and the noncharacters, beyond ASCII.
constexpr bool CannotShow(char32_t codePoint)
{
    return codePoint <= 0x9F || (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
}

constexpr bool IsAsciiControl(unsigned char c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

// Whether eight bytes are all printable ASCII (or TAB, LF, CR among them is not known here: any
// byte below a space sends the word to the careful loop).
constexpr bool PlainWord(std::uint64_t word)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t low = word & ~kHighs;
    return ((word | (low - 0x20 * kOnes) | (low + kOnes)) & kHighs) == 0;
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

char* PutText(char* out, std::string_view text)
{
    const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // Printable ASCII eight bytes at a time, as nearly every cell is.
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, data + i, sizeof word);
            if (!PlainWord(word))
                break;
            std::memcpy(out, &word, sizeof word);
            out += 8;
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char c = data[i];
        if (c < 0x80) {
            if (IsAsciiControl(c)) {
                std::memcpy(out, kReplacement.data(), kReplacement.size());
                out += 3;
            } else {
                *out++ = static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const utf8::Sequence sequence = utf8::Read(data + i, size - i);
        if (!sequence.wellFormed || CannotShow(sequence.codePoint)) {
            std::memcpy(out, kReplacement.data(), kReplacement.size());
            out += 3;
        } else {
            std::memcpy(out, data + i, sequence.length);
            out += sequence.length;
        }
        i += sequence.length;
    }
    return out;
}

void AppendText(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    out.resize(start + kGrowth * text.size());
    char* const end = PutText(out.data() + start, text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

bool IsNumber(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && IsAsciiDigit(text[i]))
            ++i;
        return i - start;
    };
    if (text[i] == '+' || text[i] == '-')
        ++i;
    std::size_t whole = digits();
    // Groups of three after a comma, only behind a first group of one to three digits.
    if (whole >= 1 && whole <= 3 && i < text.size() && text[i] == ',') {
        while (i < text.size() && text[i] == ',') {
            ++i;
            if (digits() != 3)
                return false;
        }
    }
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = digits();
    }
    if (whole == 0 && fraction == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    if (i < text.size() && text[i] == '%')
        ++i;
    return i == text.size();
}

bool IsSafeLink(std::string_view url)
{
    // The scheme as a browser reads it: character references decoded, TAB, LF and CR dropped,
    // leading spaces and controls skipped. Any reference other than a plain one is refused.
    std::string scheme;
    bool started = false;
    for (std::size_t i = 0; i < url.size();) {
        char c = url[i];
        std::size_t length = 1;
        if (c == '&') {
            const std::size_t end = url.find(';', i);
            if (end == std::string_view::npos)
                return false;
            const std::string_view name = url.substr(i + 1, end - i - 1);
            length = end - i + 1;
            if (name == "amp")
                c = '&';
            else if (name == "quot")
                c = '"';
            else if (name == "lt")
                c = '<';
            else if (name == "gt")
                c = '>';
            else if (name.size() >= 2 && name[0] == '#') {
                unsigned long value = 0;
                const bool hex = name[1] == 'x' || name[1] == 'X';
                const std::string_view number = name.substr(hex ? 2 : 1);
                if (number.empty() || number.size() > 7)
                    return false;
                for (const char d : number) {
                    if (!(hex ? IsHex(d) : IsAsciiDigit(d)))
                        return false;
                    value = value * (hex ? 16 : 10)
                        + static_cast<unsigned long>(IsAsciiDigit(d) ? d - '0' : Lower(d) - 'a' + 10);
                }
                if (value >= 0x80)
                    return false;
                c = static_cast<char>(value);
            } else {
                return false;
            }
        }
        i += length;
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        if (!started && static_cast<unsigned char>(c) <= 0x20)
            continue;
        started = true;
        if (c == ':')
            return scheme == "http" || scheme == "https" || scheme == "mailto";
        // A path, query or fragment before any colon: a relative link.
        if (c == '/' || c == '?' || c == '#')
            return true;
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80)
            return true;  // no scheme holds these: what follows is a path
        scheme.push_back(Lower(c));
    }
    return true;
}

bool IsCssColour(std::string_view colour)
{
    if (colour.size() >= 2 && colour[0] == '#') {
        const std::string_view digits = colour.substr(1);
        for (const char c : digits)
            if (!IsHex(c))
                return false;
        return digits.size() == 3 || digits.size() == 4 || digits.size() == 6 || digits.size() == 8;
    }
    if (colour.empty() || colour.size() > 32)
        return false;
    for (const char c : colour)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

}  // namespace modern_text
