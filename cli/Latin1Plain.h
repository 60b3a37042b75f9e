// Latin1Plain: the classic page's conversion a text at a time, the form that every build has.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace latin1_plain {

/// `latin1_vector::ConvertEachInto` by converting each text on its own; never null.
char* ConvertEachInto(
    char* out, std::string_view utf8, std::span<const std::size_t> ends, std::span<std::size_t> convertedEnds) noexcept;

}  // namespace latin1_plain
