// UsableCores: how many cores this process may run on, to tell whether a second thread can help.
#pragma once

#include <cstddef>

/// The number of processor cores this process may run on (as `taskset` or the job's limits
/// allow, not as many as the machine has); at least one.
[[nodiscard]] std::size_t UsableCores() noexcept;
