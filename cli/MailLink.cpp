#include "MailLink.h"

#include "HtmlEscape.h"

#include <algorithm>
#include <array>

namespace {

// The characters that stay as they are in a mailto address: RFC 3986's unreserved ones and
// RFC 6068's delimiters that need no encoding there, but for the comma, which separates
// addresses, and the semicolon, which RFC 6068's text asks to be encoded too.
constexpr std::array<bool, 256> kKept = [] {
    std::array<bool, 256> table{};
    for (unsigned char c = 'A'; c <= 'Z'; ++c)
        table[c] = table[c + ('a' - 'A')] = true;
    for (unsigned char c = '0'; c <= '9'; ++c)
        table[c] = true;
    for (const unsigned char c : std::string_view("-._~!$'()*+:@"))
        table[c] = true;
    return table;
}();

// White space as Unicode counts it beyond ASCII, in UTF-8: U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool HasWideSpace(std::string_view text)
{
    static constexpr std::string_view kSpaces[] = {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (const std::string_view space : kSpaces)
        if (text.find(space) != std::string_view::npos)
            return true;
    for (std::size_t at = text.find("\xE2\x80"); at != std::string_view::npos; at = text.find("\xE2\x80", at + 1))
        if (at + 2 < text.size() && static_cast<unsigned char>(text[at + 2]) <= 0x8A)  // U+2000 to U+200A
            return true;
    return false;
}

}  // namespace

bool IsMailLinkCell(std::string_view cell)
{
    if (cell.size() < 2 || cell.front() != '<' || cell.back() != '>')
        return false;
    const std::string_view address = cell.substr(1, cell.size() - 2);
    const std::size_t at = address.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 == address.size()
        || address.find('@', at + 1) != std::string_view::npos)
        return false;
    const bool plain = std::none_of(address.begin(), address.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '"' || c == '<'
            || c == '>';
    });
    return plain && !HasWideSpace(address);
}

void AppendMailLink(std::string& out, std::string_view cell)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string_view address = cell.substr(1, cell.size() - 2);
    out += "<a href=\"mailto:";
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (kKept[byte]) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    out += "\">";
    AppendHtmlText(out, address);
    out += "</a>";
}
