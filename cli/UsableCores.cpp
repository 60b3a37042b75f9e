// UsableCores on POSIX systems: the cores of the process's affinity mask.
#include "UsableCores.h"

#include <algorithm>

#include <sched.h>

std::size_t UsableCores() noexcept
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return static_cast<std::size_t>(std::max(CPU_COUNT(&cores), 1));
}
