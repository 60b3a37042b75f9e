// Diagnostics: the tool's messages, one line each on standard error.
#pragma once

#include <string_view>

/// The name every message starts with.
inline constexpr std::string_view kProgramName = "quorvel-page";

/// Writes "quorvel-page: " and `text` as one line to standard error.
void Report(std::string_view text);
