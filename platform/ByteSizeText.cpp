/*
 * Gives a byte count as text in decimal units, with one decimal from 1000 bytes up.
 */
#include "SystemMemory.h"

#include <cstdio>
#include <iterator>

std::string ByteSizeText(std::uint64_t bytes)
{
    if (bytes < 1000)
        return std::to_string(bytes) + " bytes";
    constexpr const char* units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    auto value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // 999950 bytes would round to "1000.0 kB", so they become "1.0 MB".
    while (value >= 999.95 && unit + 1 < std::size(units)) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}
