// How much memory the machine can give, and sizes in words for messages.
#pragma once

#include <cstdint>
#include <string>

/// Bytes the machine can give a program now without swapping or killing anything (MemAvailable
/// on Linux); the largest value when that cannot be read, so that nothing is refused for it.
[[nodiscard]] std::uint64_t AvailableMemory();

/// "12.3 MB": `bytes` in decimal units with one decimal, or "N bytes" below 1000.
[[nodiscard]] std::string ByteSizeText(std::uint64_t bytes);
