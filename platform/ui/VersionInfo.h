// The version block as data: a fixed part of numbers and a table of texts.
#pragma once

#include "WindowsTypes.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

/// One key and its text in the version block's string table.
struct VersionString {
    std::string_view key;    ///< e.g. "ProductName"
    std::string_view value;  ///< its text, possibly empty
};

/// A version block: the fixed numbers, one string table in its language and code page, and the
/// translation pair that names them.
struct VersionInfo {
    std::array<std::uint16_t, 4> fileVersion;     ///< e.g. 1, 0, 0, 1
    std::array<std::uint16_t, 4> productVersion;  ///< e.g. 1, 0, 0, 1
    DWORD fileFlagsMask;                          ///< which of the flags are valid
    DWORD fileFlags;                              ///< debug, pre-release and the like
    DWORD fileOs;                                 ///< the operating system it was built for
    DWORD fileType;                               ///< application, library, ...
    DWORD fileSubtype;                            ///< 0 for an application
    std::array<DWORD, 2> fileDate;                ///< most and least significant halves
    std::string_view stringTableName;             ///< language and code page in hex, e.g. "040904B0"
    std::span<const VersionString> strings;       ///< the keys in their order
    std::array<std::uint16_t, 2> translation;     ///< language and code page, e.g. 0x0409, 0x04B0

    /// The text of `key`, or an empty text when the table has no such key.
    [[nodiscard]] constexpr std::string_view Find(std::string_view key) const
    {
        for (const VersionString& entry : strings) {
            if (entry.key == key)
                return entry.value;
        }
        return {};
    }
};

// NOLINTNEXTLINE(bugprone-reserved-identifier): the platform's own name for the value
inline constexpr DWORD VOS__WINDOWS32 = 0x4;  ///< built for 32-bit Windows
inline constexpr DWORD VFT_APP = 0x1;         ///< an application
