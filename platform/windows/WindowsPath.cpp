/*
 * Turns a UTF-8 name into an absolute UTF-16 path for the W functions. FileSystemPath converts the
 * name, checks its last component as written, makes it absolute and adds the long-path prefix
 * where the length calls for it. The order matters, because making the path absolute would hide a
 * trailing dot or space from the check.
 */
#include "WindowsPath.h"

#include "WideText.h"
#include "WindowsError.h"

#include <array>
#include <cwctype>

#include <windows.h>

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
// A folder's own path must leave room for an 8.3 name beneath it, so the limit is lower there.
constexpr std::size_t kClassicLimit = MAX_PATH - 12;

constexpr std::array<std::wstring_view, 6> kDevices = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}

// Only the part before the first dot counts, without trailing spaces: "aux.tar.gz" and "con .txt"
// are devices, while "COM10" and "console" are not.
bool IsDeviceName(std::wstring_view component)
{
    std::wstring_view stem = component.substr(0, component.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.remove_suffix(1);
    for (const std::wstring_view device : kDevices)
        if (EqualsIgnoringCase(stem, device))
            return true;
    // COM1 to COM9 and LPT1 to LPT9.
    return stem.size() == 4
        && (EqualsIgnoringCase(stem.substr(0, 3), L"COM") || EqualsIgnoringCase(stem.substr(0, 3), L"LPT"))
        && stem[3] >= L'1' && stem[3] <= L'9';
}

}  // namespace

std::wstring_view LastComponent(std::wstring_view path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

std::error_code CheckFileName(std::wstring_view lastComponent)
{
    // The two folder names end in a dot but are legitimate, and a path ending in a slash has an
    // empty last component.
    if (lastComponent.empty() || lastComponent == L"." || lastComponent == L"..")
        return {};
    // Checked before the trailing dot, so "aux." is reported as a device name.
    if (IsDeviceName(lastComponent))
        return WindowsError(WindowsFault::ReservedName);
    if (lastComponent.back() == L'.' || lastComponent.back() == L' ')
        return WindowsError(WindowsFault::TrailingDotOrSpace);
    return {};
}

std::wstring FileSystemPath(std::string_view name, std::error_code& error)
{
    if (name.empty()) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return {};
    }
    const std::wstring wide = WideText(name, error);
    if (error)
        return {};
    // c_str() would end at an embedded null, and a shorter name than the one given would be used.
    if (wide.find(L'\0') != std::wstring::npos) {
        error = std::make_error_code(std::errc::invalid_argument);
        return {};
    }
    // Windows drops a trailing dot or space while it makes the path absolute: looked at before.
    if (!wide.starts_with(kLongPrefix)) {
        error = CheckFileName(LastComponent(wide));
        if (error)
            return {};
    }
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        // On success the length excludes the terminator; when the buffer is too small it is the
        // size needed, terminator included. A path of 300 characters first returns 301, then 300
        // in a buffer of 301, which ends the loop.
        const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            error = LastWindowsError();
            return {};
        }
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    // MAX_PATH is 260, so the limit is 248: a path of 247 characters stays as it is, and one of
    // 248 gets a prefix.
    if (full.size() < kClassicLimit || full.starts_with(kLongPrefix))
        return full;
    // A network path trades its two backslashes for the UNC prefix: \\server\share becomes
    // \\?\UNC\server\share. Paths already prefixed also start with two backslashes, so they must
    // have returned above.
    if (full.starts_with(L"\\\\"))
        return std::wstring(kLongUncPrefix).append(full.substr(2));
    return std::wstring(kLongPrefix).append(full);
}

std::wstring FolderOf(std::wstring_view path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring_view::npos)
        return L".";
    // The root of a drive keeps its backslash: "C:" alone is the drive's current folder.
    if (slash > 0 && path[slash - 1] == L':')
        return std::wstring(path.substr(0, slash + 1));
    return std::wstring(path.substr(0, slash));
}
