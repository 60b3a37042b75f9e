/*
 * Converts between UTF-8 and UTF-16 by calling the system converter twice, first to measure and
 * then to fill a string of exactly that size. Lengths are passed explicitly, so embedded nulls
 * survive and no terminator is counted. Widening is strict and reports errors; narrowing has no
 * error to give and returns an empty string on failure.
 */
#include "WideText.h"

#include "WindowsError.h"

#include <climits>

#include <windows.h>

std::wstring WideText(std::string_view text, std::error_code& error)
{
    error.clear();
    if (text.empty())
        return {};
    if (text.size() > INT_MAX) {
        error = std::make_error_code(std::errc::value_too_large);
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        error = LastWindowsError();
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

std::string NarrowText(std::wstring_view text)
{
    // One UTF-16 unit becomes at most three UTF-8 bytes, so this bound keeps the measured length
    // within an int.
    if (text.empty() || text.size() > INT_MAX / 3)
        return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}
