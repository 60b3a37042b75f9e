// WindowsPath: a file name as given (UTF-8, either slash) made into the form the W file functions
// take, and the names Windows does not store as written.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

/// `name` made absolute against the current folder, in UTF-16 with backslashes. A path too long
/// for the classic limit (MAX_PATH) gets the `\\?\` prefix, which lifts it. `error` says why a
/// name cannot be used: empty, not UTF-8, or a last component that Windows would not keep as
/// written (`CheckFileName`); the result is then empty.
[[nodiscard]] std::wstring FileSystemPath(std::string_view name, std::error_code& error);

/// Refuses what Windows would not store under the name given: a device name (CON, PRN, AUX, NUL,
/// COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$, with any extension, as in "aux.html") and a dot
/// or space at the end, which Windows drops, so that another file than the one named is written.
[[nodiscard]] std::error_code CheckFileName(std::wstring_view lastComponent);

/// The folder part of a path made by `FileSystemPath`.
[[nodiscard]] std::wstring FolderOf(std::wstring_view path);
/// The last component of a path with either slash.
[[nodiscard]] std::wstring_view LastComponent(std::wstring_view path);
