// UsableCores on Windows: the processors of the process's affinity mask.
#include "UsableCores.h"

#include <bit>
#include <cstdint>

#include <windows.h>

std::size_t UsableCores() noexcept
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0)
        return 1;
    return static_cast<std::size_t>(std::popcount(static_cast<std::uintptr_t>(process)));
}
