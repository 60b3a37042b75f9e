// SourceDateEpoch: the fixed moment that makes pages reproducible byte for byte.
#pragma once

#include "COleDateTime.h"

#include <optional>
#include <string_view>

/// The moment that the value of SOURCE_DATE_EPOCH names, shown in UTC: decimal digits only,
/// seconds since 1970-01-01 00:00:00 UTC, up to the end of the year 9999. Anything else (empty,
/// a sign, blanks, a fraction, too large) gives nothing.
[[nodiscard]] std::optional<COleDateTime> ParseSourceDateEpoch(std::string_view text);
