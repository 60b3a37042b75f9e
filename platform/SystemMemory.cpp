/*
 * Reads the machine's available memory from /proc/meminfo.
 */
#include "SystemMemory.h"

#include <fstream>
#include <limits>

std::uint64_t AvailableMemory()
{
    constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    // An entry that is not key, number and unit ends the loop, which then gives the largest value.
    while (meminfo >> key >> kilobytes >> unit)
        if (key == "MemAvailable:")
            return kilobytes > kUnknown / 1024 ? kUnknown : kilobytes * 1024;
    return kUnknown;
}
