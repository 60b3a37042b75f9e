// FreeSpace: whether a page of a known size can fit where it is to be written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

/// The bytes this process may still write on the file system that a new file named `output`
/// would go to (following symbolic links), or nothing where that does not apply (standard output
/// "-", a device or pipe) or is not known. `error` says why `output` could not be looked at,
/// which writing it would meet too.
[[nodiscard]] std::optional<std::uint64_t> FreeBytesFor(const std::string& output, std::error_code& error);

/// A size for people: "512 bytes", "1.5 KiB", "20.0 GiB".
[[nodiscard]] std::string ReadableSize(std::uint64_t bytes);
