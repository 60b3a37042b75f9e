// ShellOpen: hands a file to the desktop's program for it, usually the web browser.
#pragma once

#include "QuorvelExport.h"

#include <string>
#include <string_view>
#include <system_error>

/// Opens `path` with the desktop's program for its type, by running `xdg-open` on it.
///
/// A relative `path` is made absolute against the current directory first. The program gets the
/// path as its one argument, straight from an argument vector: no shell sees it, so blanks,
/// quotes, "$(...)" or ";" in a name are only characters of the name. The program runs in a
/// session of its own. The call waits for its exit status a little while (`kShellOpenWait`):
/// `xdg-open` returns once it has handed the file over, while a browser that it runs itself may
/// keep running; such a program is left to run, and no child process is left behind either way.
///
/// Returns an empty error code once the program has exited with status 0, or is still running
/// when the wait is over. When it cannot be started (not found, not executable, no process to be
/// had), the error says why; when it exits with another status, or is ended by a signal, the
/// error is of `OpenerFailureCategory` with that status (128 + the signal's number).
/// `ShellOpenFailureText` puts either in words, with what to do.
///
/// The environment variable QUORVEL_OPENER, when set and not empty, names the program to run in
/// place of `xdg-open`: a path, or a name looked up in PATH.
///
///     if (const std::error_code error = ShellOpen("TestTableFile.html"))
///         std::fprintf(stderr, "cannot open the page: %s\n", ShellOpenFailureText(error).c_str());
[[nodiscard]] QUORVEL_API std::error_code ShellOpen(std::string_view path);

/// How long `ShellOpen` waits for the program's exit status, in milliseconds.
inline constexpr int kShellOpenWait = 3000;

/// The errors of an opener that started and then failed: the value is its exit status.
[[nodiscard]] QUORVEL_API const std::error_category& OpenerFailureCategory();

/// What a failure of `ShellOpen` means, in words that say what to do, e.g. "xdg-open is not
/// installed: install xdg-utils, or open the file in your browser".
[[nodiscard]] QUORVEL_API std::string ShellOpenFailureText(const std::error_code& error);
