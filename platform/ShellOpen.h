// ShellOpen: hands a file to the desktop's program for it, usually the web browser.
#pragma once

#include "QuorvelExport.h"

#include <string_view>
#include <system_error>

/// Opens `path` with the desktop's program for its type, by running `xdg-open` on it.
///
/// A relative `path` is made absolute against the current directory first. The program gets the
/// path as its one argument, straight from an argument vector: no shell sees it, so blanks,
/// quotes, "$(...)" or ";" in a name are only characters of the name. The call does not wait for
/// the program and leaves no child process behind; the program runs in a session of its own.
///
/// Returns an empty error code once the program has started. When it cannot be started (not
/// found, not executable, no process to be had), the error says why; what the program itself
/// makes of the file is not reported.
///
/// The environment variable QUORVEL_OPENER, when set and not empty, names the program to run in
/// place of `xdg-open`: a path, or a name looked up in PATH.
///
///     if (const std::error_code error = ShellOpen("TestTableFile.html"))
///         std::fprintf(stderr, "cannot open the page: %s\n", error.message().c_str());
[[nodiscard]] QUORVEL_API std::error_code ShellOpen(std::string_view path);
