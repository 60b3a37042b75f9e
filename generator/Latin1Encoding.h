// Turns the page's UTF-8 text into the ISO-8859-1 bytes that its head declares.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace latin1 {

/// Writes `utf8` to the descriptor `fd` as ISO-8859-1: ASCII unchanged, U+0080 to U+00FF as one
/// byte, higher code points as "&#N;", and bytes of no well-formed sequence unchanged.
/// An ASCII text goes out as it is, with no copy.
[[nodiscard]] std::error_code Write(int fd, std::string_view utf8);

/// The same conversion into a string.
[[nodiscard]] std::string Convert(std::string_view utf8);

}  // namespace latin1
