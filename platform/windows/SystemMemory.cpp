// AvailableMemory on Windows: the physical memory the system can give now.
#include "SystemMemory.h"

#include <limits>

#include <windows.h>

std::uint64_t AvailableMemory()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0)
        return std::numeric_limits<std::uint64_t>::max();
    return status.ullAvailPhys;
}
