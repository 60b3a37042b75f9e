// FreeSpace: whether a page of a known size can fit where it is to be written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

/// The bytes this process may still write on the file system that a new file named `output`
/// would go to (following symbolic links), or nothing where that is not known or does not apply:
/// standard output ("-"), a device or pipe, a folder that cannot be looked at.
[[nodiscard]] std::optional<std::uint64_t> FreeBytesFor(const std::string& output);

/// A size for people: "512 bytes", "1.5 KiB", "20.0 GiB".
[[nodiscard]] std::string ReadableSize(std::uint64_t bytes);
