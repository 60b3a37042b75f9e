// ToolFiles: what the command-line tool asks of the system beyond writing pages: reading its
// input, a scratch file, and the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Opens the file `name` (UTF-8) for reading, as bytes; the descriptor, or -1 with errno set.
[[nodiscard]] int OpenForReading(const std::string& name);
/// Reads up to `size` bytes from `fd`, going on after signals; the count (0 at the end), or -1
/// with errno set.
[[nodiscard]] long long ReadSome(int fd, char* buffer, std::size_t size);
/// Reads up to `size` bytes of the file `fd` from byte `offset` on, going on after signals, so
/// that several threads may read one file at once; the count (0 at the end), or -1 with errno
/// set. Where the position of `fd` moves with it (Windows), the caller puts it back.
[[nodiscard]] long long ReadAt(int fd, char* buffer, std::size_t size, std::uint64_t offset);
/// A file for reading and writing in `folder` that has no name, or loses it at once, so that it
/// is gone when it is closed or the program ends; -1 with errno set when none can be made.
[[nodiscard]] int OpenScratchFile(const std::string& folder);
/// The folder for scratch files when the output's folder takes none: $TMPDIR or /tmp; on
/// Windows, the user's folder for temporary files.
[[nodiscard]] std::string ScratchFolder();

/// True when `fd` is a terminal (a console on Windows).
[[nodiscard]] bool IsTerminal(int fd);
/// The width in columns of the terminal at `fd`; 0 when unknown.
[[nodiscard]] std::size_t TerminalColumns(int fd);

/// Readies the standard streams for a program that writes and reads bytes: on Windows, standard
/// input and output are put in binary mode (no CR LF translation, no end at Ctrl+Z), so that a
/// page on standard output is the same bytes as in a file. Nothing to do elsewhere.
void UseBinaryStandardStreams();
/// The program's arguments in UTF-8: `argv` itself where the system gives UTF-8; on Windows, the
/// wide command line converted, so that any file name arrives as it was typed.
[[nodiscard]] std::vector<std::string> Utf8Arguments(int argc, char** argv);
