// WindowsError: the system's error codes as std::error_code, with the system's own wording.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

/// Failures that Windows has no code of its own for; they have the customer bit set, so that
/// they never meet one of the system's codes.
enum class WindowsFault : std::uint32_t {
    ReadOnlyFile = 0x20000001,        ///< the file has the read-only attribute
    ReservedName = 0x20000002,        ///< a device name: CON, NUL, aux.html, ...
    TrailingDotOrSpace = 0x20000003,  ///< Windows would drop the last character silently
};

/// The category of `GetLastError` codes and of `WindowsFault`. Its messages come from
/// `FormatMessageW` in UTF-8, without the closing full stop (as `strerror`'s have none), with
/// advice where the reason alone does not say what to do. The codes compare equal to the
/// portable conditions they stand for (`std::errc::no_such_file_or_directory`, ...).
[[nodiscard]] const std::error_category& WindowsCategory() noexcept;

/// `code`, a `GetLastError` value, as an error code.
[[nodiscard]] std::error_code WindowsError(std::uint32_t code) noexcept;
/// `fault` as an error code.
[[nodiscard]] std::error_code WindowsError(WindowsFault fault) noexcept;
/// The calling thread's `GetLastError` as an error code.
[[nodiscard]] std::error_code LastWindowsError() noexcept;
/// Why the existing file `path`, of `attributes`, cannot be replaced, where Windows would say
/// only "access denied" at the move; nothing when it can. Replacing needs the right to delete,
/// which a program holding the file open without sharing that right denies.
[[nodiscard]] std::error_code ReasonNotToReplace(const std::wstring& path, std::uint32_t attributes);
