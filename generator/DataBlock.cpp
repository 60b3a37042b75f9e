#include "DataBlock.h"

#include "ModernText.h"
#include "Utf8Sequence.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace data_block {
namespace {

constexpr bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != prefix[i])
            return false;
    return true;
}

char* PutCodePoint(char* out, char32_t c)
{
    // Nothing a page cannot hold is made here: PutText below looks at what this writes.
    char bytes[4];
    std::size_t length = 0;
    if (c < 0x80) {
        bytes[length++] = static_cast<char>(c);
    } else if (c < 0x800) {
        bytes[length++] = static_cast<char>(0xC0 | (c >> 6));
        bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes[length++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes[length++] = static_cast<char>(0xF0 | (c >> 18));
        bytes[length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return modern_text::PutText(out, {bytes, length});
}

// The character a reference at the start of `text` ("&amp;", "&#233;", "&#xE9;") stands for, and
// its length; a length of 0 when it is none this decoder knows, and the "&" is then text.
struct Reference {
    std::size_t length = 0;
    char32_t codePoint = 0;
};

Reference ReadReference(std::string_view text)
{
    const std::size_t end = text.find(';');
    if (end == std::string_view::npos || end > 12)
        return {};
    const std::string_view name = text.substr(1, end - 1);
    struct Named {
        std::string_view name;
        char32_t codePoint;
    };
    static constexpr Named kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
        {"nbsp", 0xA0}, {"copy", 0xA9}, {"reg", 0xAE}, {"euro", 0x20AC}};
    for (const Named& named : kNamed)
        if (name == named.name)
            return {end + 1, named.codePoint};
    if (name.size() < 2 || name[0] != '#')
        return {};
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8)
        return {};
    char32_t value = 0;
    for (const char d : digits) {
        const char l = Lower(d);
        unsigned digit = 0;
        if (d >= '0' && d <= '9')
            digit = static_cast<unsigned>(d - '0');
        else if (hex && l >= 'a' && l <= 'f')
            digit = static_cast<unsigned>(l - 'a' + 10);
        else
            return {};
        value = value * (hex ? 16 : 10) + digit;
    }
    // As a browser reads them: none, surrogates and values past Unicode are U+FFFD.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        value = 0xFFFD;
    return {end + 1, value};
}

// Where the tag that starts `text` with "<" ends (just past its ">"), or 0 when the "<" opens no
// tag and is text. Quoted attribute values may hold ">".
std::size_t TagLength(std::string_view text)
{
    if (text.size() < 2)
        return 0;
    const char next = text[1];
    if (StartsWithNoCase(text, "<!--")) {
        const std::size_t end = text.find("-->", 4);
        return end == std::string_view::npos ? text.size() : end + 3;
    }
    if (!(IsAsciiLetter(next) || next == '/' || next == '!' || next == '?'))
        return 0;
    char quote = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return text.size();
}

char* PutEscaped(char* out, char c, Needs& needs)
{
    needs.escapes = true;
    *out++ = '\\';
    *out++ = c;
    return out;
}

// Puts the text that `markup` shows, escaped for the block.
char* PutShownText(char* out, std::string_view markup, Needs& needs)
{
    std::size_t i = 0;
    while (i < markup.size()) {
        const char c = markup[i];
        switch (c) {
        case '\\':
            out = PutEscaped(out, '\\', needs);
            ++i;
            continue;
        case '\t':
            out = PutEscaped(out, 't', needs);
            ++i;
            continue;
        case '\n':
            out = PutEscaped(out, 'n', needs);
            ++i;
            continue;
        case '\r':
            out = PutEscaped(out, 'r', needs);
            ++i;
            continue;
        case '&': {
            const Reference reference = ReadReference(markup.substr(i));
            if (reference.length == 0) {
                out = PutEscaped(out, 'a', needs);
                ++i;
                continue;
            }
            i += reference.length;
            if (reference.codePoint == '<')
                out = PutEscaped(out, 'l', needs);
            else if (reference.codePoint == '&')
                out = PutEscaped(out, 'a', needs);
            else if (reference.codePoint == '\\')
                out = PutEscaped(out, '\\', needs);
            else if (reference.codePoint == '\t' || reference.codePoint == '\n' || reference.codePoint == '\r')
                out = PutEscaped(out,
                    reference.codePoint == '\t'       ? 't'
                        : reference.codePoint == '\n' ? 'n'
                                                      : 'r',
                    needs);
            else
                out = PutCodePoint(out, reference.codePoint);
            continue;
        }
        case '<': {
            const std::string_view rest = markup.substr(i);
            const std::size_t tag = TagLength(rest);
            if (tag == 0) {
                out = PutEscaped(out, 'l', needs);
                ++i;
                continue;
            }
            // A line break stays one; every other tag is left out.
            if (tag >= 4 && StartsWithNoCase(rest, "<br") && (rest[3] == '>' || rest[3] == ' ' || rest[3] == '/'))
                out = PutEscaped(out, 'n', needs);
            i += tag;
            continue;
        }
        default:
            break;
        }
        // A run of bytes that need no look goes at once.
        std::size_t end = i + 1;
        while (end < markup.size()) {
            const char d = markup[end];
            if (d == '\\' || d == '\t' || d == '\n' || d == '\r' || d == '&' || d == '<')
                break;
            ++end;
        }
        out = modern_text::PutText(out, markup.substr(i, end - i));
        i = end;
    }
    return out;
}

// The parts of a cell that is one link: `<a href="URL">TEXT</a>`, TEXT without tags.
struct Link {
    bool found = false;
    std::string_view url;
    std::string_view text;
};

Link ReadLink(std::string_view cell)
{
    if (!StartsWithNoCase(cell, "<a ") || cell.size() < 8 || !StartsWithNoCase(cell.substr(cell.size() - 4), "</a>"))
        return {};
    const std::size_t open = TagLength(cell);
    if (open == 0 || open > cell.size() - 4)
        return {};
    const std::string_view tag = cell.substr(0, open);
    const std::string_view text = cell.substr(open, cell.size() - 4 - open);
    if (text.find('<') != std::string_view::npos)
        return {};
    std::size_t at = 0;
    for (;;) {
        at = tag.find('=', at + 1);
        if (at == std::string_view::npos)
            return {};
        std::size_t nameEnd = at;
        while (nameEnd > 0 && tag[nameEnd - 1] == ' ')
            --nameEnd;
        if (nameEnd >= 5 && StartsWithNoCase(tag.substr(nameEnd - 5), " href"))
            break;
    }
    std::size_t value = at + 1;
    while (value < tag.size() && tag[value] == ' ')
        ++value;
    if (value >= tag.size() || (tag[value] != '"' && tag[value] != '\''))
        return {};
    const std::size_t end = tag.find(tag[value], value + 1);
    if (end == std::string_view::npos)
        return {};
    return {true, tag.substr(value + 1, end - value - 1), text};
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

constexpr bool HasByte(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t x = word ^ (kOnes * byte);
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// Whether eight bytes are all printable ASCII other than the three the block writes otherwise.
constexpr bool PlainWord(std::uint64_t word)
{
    const std::uint64_t low = word & ~kHighs;
    const bool outside = ((word | (low - 0x20 * kOnes) | (low + kOnes)) & kHighs) != 0;
    return !outside && !HasByte(word, '\\') && !HasByte(word, '&') && !HasByte(word, '<');
}

// Whether `cell` goes into the block as it is, as nearly every cell of a large table does.
bool IsPlain(std::string_view cell)
{
    const char* const data = cell.data();
    const std::size_t size = cell.size();
    std::uint64_t word;
    if (size >= 8) {
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            std::memcpy(&word, data + i, sizeof word);
            if (!PlainWord(word))
                return false;
        }
        std::memcpy(&word, data + size - 8, sizeof word);
        return PlainWord(word);
    }
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c < 0x20 || c > 0x7E || c == '\\' || c == '&' || c == '<')
            return false;
    }
    return true;
}

// Nonzero when a byte of `word` is not printable ASCII or is one of the three the block writes
// otherwise; which bits are set says nothing more.
constexpr std::uint64_t AnyNotPlain(std::uint64_t word)
{
    const std::uint64_t low = word & ~kHighs;
    const auto zero = [](std::uint64_t x) { return (x - kOnes) & ~x; };
    return (word | (low - 0x20 * kOnes) | (low + kOnes) | zero(word ^ (kOnes * '\\')) | zero(word ^ (kOnes * '&'))
               | zero(word ^ (kOnes * '<')))
        & kHighs;
}

// The bytes of the whole rows at the start of the copy `out` of `size` bytes (plain bytes, TABs
// and LFs only) that have `fields` fields each, up to the first that has not; `rows` counts them,
// and `all` says whether every whole row had them.
std::size_t FieldsOfRows(const char* out, std::size_t size, std::size_t fields, std::size_t& rows, bool& all)
{
    std::size_t taken = 0;
    all = false;
    // A word at a time: its only bytes below a space are the TABs and LFs, told apart by their
    // lowest bit.
    std::size_t tabs = 0;
    std::uint64_t counted = 0;  // TABs, a count in each byte, summed before they could pass 255
    std::size_t words = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, out + i, sizeof word);
        const std::uint64_t below = ~(word + 0x6060606060606060ull) & kHighs;
        const std::uint64_t oddBit = (word << 7) & kHighs;
        std::uint64_t lineFeeds = below & ~oddBit;
        std::uint64_t fieldEnds = below & oddBit;
        if (lineFeeds == 0) {
            counted += fieldEnds >> 7;
            if (++words == 31) {
                tabs += static_cast<std::size_t>((counted * kOnes) >> 56);
                counted = 0;
                words = 0;
            }
            continue;
        }
        tabs += static_cast<std::size_t>((counted * kOnes) >> 56);
        while (lineFeeds != 0) {
            const std::uint64_t end = lineFeeds & -lineFeeds;
            const std::uint64_t before = end - 1;
            tabs += static_cast<std::size_t>((((fieldEnds & before) >> 7) * kOnes) >> 56);
            if (tabs + 1 != fields)
                return taken;
            ++rows;
            taken = i + static_cast<std::size_t>(std::countr_zero(end)) / 8 + 1;
            tabs = 0;
            lineFeeds &= ~(before | end);
            fieldEnds &= ~(before | end);
        }
        counted = fieldEnds >> 7;
        words = 1;
    }
    tabs += static_cast<std::size_t>((counted * kOnes) >> 56);
    for (; i < size; ++i) {
        if (out[i] == kFieldEnd) {
            ++tabs;
        } else if (out[i] == kRowEnd) {
            if (tabs + 1 != fields)
                return taken;
            ++rows;
            taken = i + 1;
            tabs = 0;
        }
    }
    all = true;
    return taken;
}

}  // namespace

char* PutPlainRow(char* out, std::string_view lines, char delimiter, std::size_t fields, std::size_t& lineBytes)
{
    const void* const lineFeed = std::memchr(lines.data(), kRowEnd, lines.size());
    if (lineFeed == nullptr)
        return nullptr;
    const char* const data = lines.data();
    const std::size_t size = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - data);
    const auto d = static_cast<unsigned char>(delimiter);
    std::size_t delimiters = 0;
    if (size < 8) {
        for (std::size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == delimiter) {
                ++delimiters;
                out[i] = kFieldEnd;
            } else if (c < 0x20 || c > 0x7E || c == '\\' || c == '&' || c == '<') {
                return nullptr;
            } else {
                out[i] = c;
            }
        }
    } else {
        // A word at a time, the last one overlapping the one before: its bytes seen already are
        // not counted again. Each delimiter is looked at as a plain byte, and written as a TAB.
        const std::uint64_t delimiterWord = kOnes * d;
        const std::uint64_t toTab = kOnes * (d ^ static_cast<unsigned char>(kFieldEnd));
        const std::uint64_t toPlain = kOnes * (d ^ static_cast<unsigned char>('a'));
        std::uint64_t notPlain = 0;
        std::uint64_t counted = 0;  // delimiters, a count in each byte, summed before they could pass 255
        const auto put = [&](std::size_t at, std::uint64_t seen) {
            std::uint64_t word;
            std::memcpy(&word, data + at, sizeof word);
            const std::uint64_t x = word ^ delimiterWord;
            const std::uint64_t ones = (~(((x & ~kHighs) + ~kHighs) | x) & kHighs) >> 7;
            const std::uint64_t mask = ones * 0xFF;
            notPlain |= AnyNotPlain(word ^ (mask & toPlain));
            counted += ones & seen;
            const std::uint64_t shown = word ^ (mask & toTab);
            std::memcpy(out + at, &shown, sizeof shown);
        };
        std::size_t i = 0;
        std::size_t words = 0;
        for (; i + 8 <= size; i += 8) {
            put(i, ~std::uint64_t{0});
            if (++words == 31) {
                delimiters += static_cast<std::size_t>((counted * kOnes) >> 56);
                counted = 0;
                words = 0;
            }
        }
        if (i < size)
            put(size - 8, ~std::uint64_t{0} << (8 * (i + 8 - size)));
        if (notPlain != 0)
            return nullptr;
        delimiters += static_cast<std::size_t>((counted * kOnes) >> 56);
    }
    if (delimiters + 1 != fields)
        return nullptr;
    out[size] = kRowEnd;
    lineBytes = size + 1;
    return out + lineBytes;
}

std::size_t PutPlainRows(char* out, std::string_view lines, char delimiter, std::size_t fields, std::size_t& rows)
{
    rows = 0;
    // First every byte, in a loop the compiler makes vector code of: a copy with each delimiter a
    // TAB, and whether any other byte is not plain, a TAB or an LF. In pieces, so that the look
    // ends soon after such a byte: a table whose every row has one costs a piece a row, not a run.
    constexpr std::size_t kPiece = 256;
    const auto* const in = reinterpret_cast<const unsigned char*>(lines.data());
    const auto d = static_cast<unsigned char>(delimiter);
    std::size_t clean = 0;  // the bytes before this one are plain, TABs and LFs
    while (clean < lines.size()) {
        const std::size_t end = std::min(lines.size(), clean + kPiece);
        unsigned char odd = 0;
        for (std::size_t i = clean; i < end; ++i) {
            const unsigned char c = in[i];
            const bool isDelimiter = c == d;
            out[i] = static_cast<char>(isDelimiter ? kFieldEnd : c);
            odd |= static_cast<unsigned char>(
                (!isDelimiter) & (((c < 0x20) & (c != kRowEnd)) | (c > 0x7E) | (c == '\\') | (c == '&') | (c == '<')));
        }
        if (odd != 0)
            break;
        clean = end;
    }
    bool all = false;
    std::size_t taken = FieldsOfRows(out, clean, fields, rows, all);
    // The rest, from the row that the look stopped in, row by row up to one that is not plain.
    if (clean < lines.size() && all) {
        std::size_t lineBytes = 0;
        while (PutPlainRow(out + taken, lines.substr(taken), delimiter, fields, lineBytes) != nullptr) {
            taken += lineBytes;
            ++rows;
        }
    }
    return taken;
}

char* PutField(char* out, std::string_view cell, Needs& needs)
{
    if (IsPlain(cell)) {
        if (!cell.empty())
            std::memcpy(out, cell.data(), cell.size());
        return out + cell.size();
    }
    if (cell.find('<') != std::string_view::npos) {
        const Link link = ReadLink(cell);
        if (link.found) {
            out = PutShownText(out, link.text, needs);
            if (modern_text::IsSafeLink(link.url)) {
                needs.links = true;
                *out++ = '\\';
                *out++ = '|';
                out = PutShownText(out, link.url, needs);
            }
            return out;
        }
    }
    return PutShownText(out, cell, needs);
}

}  // namespace data_block
