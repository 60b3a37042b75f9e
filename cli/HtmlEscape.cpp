/*
 * Escapes text in one pass, copying the runs between special characters whole and putting an
 * entity in place of each character that a compile-time table marks.
 */
#include "HtmlEscape.h"

#include <array>

namespace {

constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'&', '<', '>', '"'})
        table[c] = true;
    return table;
}();

constexpr bool IsSpecial(char c)
{
    // Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
    return kSpecial[static_cast<unsigned char>(c)];
}

}  // namespace

void AppendHtmlEscaped(std::string& out, std::string_view text)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsSpecial(text[i]))
            continue;
        out.append(text.substr(from, i - from));
        switch (text[i]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // Only the double quote gets here; a character added to kSpecial needs its own case, or it
        // becomes &quot; too.
        default:
            out += "&quot;";
            break;
        }
        from = i + 1;
    }
    out.append(text.substr(from));
}

std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendHtmlEscaped(out, text);
    return out;
}

void AppendHtmlEscapedCell(std::string& out, std::string_view cell)
{
    // The size test comes first because front() and back() need a cell that is not empty; "<a&b>"
    // becomes "<a&amp;b>".
    if (cell.size() >= 2 && cell.front() == '<' && cell.back() == '>') {
        out += '<';
        AppendHtmlEscaped(out, cell.substr(1, cell.size() - 2));
        out += '>';
    } else {
        AppendHtmlEscaped(out, cell);
    }
}
