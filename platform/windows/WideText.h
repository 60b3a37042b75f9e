// WideText: UTF-8, the text of the whole program, to and from UTF-16, the text of the W functions.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

/// `text` in UTF-16. Bytes that are not UTF-8 make `error` say so (`illegal_byte_sequence`), and
/// the result is then empty: a name that is not what was given must not be used.
[[nodiscard]] std::wstring WideText(std::string_view text, std::error_code& error);
/// `text` in UTF-8; a lone surrogate becomes U+FFFD.
[[nodiscard]] std::string NarrowText(std::wstring_view text);
