/*
 * Turns a text of decimal digits into a date, refusing anything else.
 */
#include "SourceDateEpoch.h"

#include <cstdint>

namespace {

// 9999-12-31 23:59:59 UTC: past it the year no longer has four digits.
constexpr std::uint64_t kLatest = 253402300799;

}  // namespace

std::optional<COleDateTime> ParseSourceDateEpoch(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t seconds = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        seconds = seconds * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked at every digit, so the value is at most 253402300799 when multiplied by 10, and
        // a long text cannot overflow 64 bits.
        if (seconds > kLatest)
            return std::nullopt;
    }
    return COleDateTime::FromUnixTimeUtc(static_cast<std::time_t>(seconds));
}
