/*
 * Turns the two field texts into usable table counts and produces the row labels by incrementing
 * decimal digits in a character buffer. Bad input never fails: it ends as a number, which is then
 * kept or replaced by a default.
 */
#include "DemoPage.h"

#include <algorithm>
#include <climits>

namespace {

constexpr bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int ParseCount(const CString& text)
{
    const std::string_view view = text.View();
    std::size_t at = 0;
    while (at < view.size() && IsWhiteSpace(view[at]))
        ++at;
    bool negative = false;
    if (at < view.size() && (view[at] == '+' || view[at] == '-'))
        negative = view[at++] == '-';
    // Gathered as a magnitude that stops growing one past INT_MAX, which is -INT_MIN.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    // Clamping at every digit keeps the product within long long however many digits follow.
    // "99999999999" stops at 2147483648, which becomes INT_MAX, or INT_MIN after a minus sign.
    for (; at < view.size() && view[at] >= '0' && view[at] <= '9'; ++at)
        magnitude = std::min(kLimit, magnitude * 10 + (view[at] - '0'));
    if (negative)
        return static_cast<int>(-magnitude);
    return static_cast<int>(std::min<long long>(magnitude, INT_MAX));
}

DemoTable SettleDemoTable(const CString& columnText, const CString& rowText)
{
    DemoTable table;
    const int columns = ParseCount(columnText);
    const int rows = ParseCount(rowText);
    if (columns >= 1 && columns <= demo_page::kMaxColumns)
        table.columns = columns;
    if (rows > 0)
        table.rows = rows;
    return table;
}

std::string_view DemoRowText::Next()
{
    constexpr std::size_t kDigitsAt = demo_page::kRowPrefix.size();
    // Carries from the last digit leftwards: "Row 19" becomes "Row 10", then "Row 20". "Row 9"
    // runs out of digits and grows to "Row 10".
    std::size_t at = m_end;
    while (at > kDigitsAt && m_text[at - 1] == '9')
        m_text[--at] = '0';
    if (at == kDigitsAt) {  // all nines: one digit more, "1" and zeros
        m_text[kDigitsAt] = '1';
        m_text[m_end++] = '0';
    } else {
        ++m_text[at - 1];
    }
    return {m_text.data(), m_end};
}
