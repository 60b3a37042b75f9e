// The layer's texts are UTF-8; the platform's W functions take UTF-16.
#pragma once

#include <string>
#include <string_view>

/// `text` (UTF-8) as UTF-16; an invalid sequence becomes U+FFFD.
[[nodiscard]] std::wstring Widen(std::string_view text);
/// `text` (UTF-16) as UTF-8; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string Narrow(std::wstring_view text);
