// Utf8Path: std::filesystem paths to and from the UTF-8 text that every name is held in.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

/// `name`, UTF-8, as a path. A path made straight from a std::string would read it in the
/// system's narrow encoding, which on Windows is a code page, not UTF-8.
[[nodiscard]] inline std::filesystem::path PathFromUtf8(std::string_view name)
{
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

/// `path` in UTF-8, with the system's separators.
[[nodiscard]] inline std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
