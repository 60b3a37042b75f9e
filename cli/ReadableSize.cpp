/*
 * Writes a byte count for people, exact below 1024 and otherwise in binary units with one decimal.
 */
#include "FreeSpace.h"

#include <cstdio>
#include <iterator>

std::string ReadableSize(std::uint64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // 1572864 bytes start as 1536 KiB and become 1.5 MiB.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}
