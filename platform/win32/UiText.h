// UiText: the layer's texts (UTF-8) for the platform's W functions.
#pragma once

#include "WideText.h"

#include <string>
#include <string_view>
#include <system_error>

/// `text` in UTF-16 for a window, menu or dialog. Bytes that are not UTF-8 give an empty text:
/// what is shown must be what was given.
[[nodiscard]] inline std::wstring UiText(std::string_view text)
{
    std::error_code ignored;
    return WideText(text, ignored);
}
