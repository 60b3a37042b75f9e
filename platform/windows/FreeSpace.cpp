// FreeBytesFor on Windows: the space the volume lets this user still take.
#include "FreeSpace.h"

#include "WideText.h"
#include "WindowsError.h"
#include "WindowsPath.h"

#include <windows.h>

// With `error` set, an empty result means the output's path cannot be used; otherwise the free
// space is just not known.
std::optional<std::uint64_t> FreeBytesFor(const std::string& output, std::error_code& error)
{
    if (output == "-")
        return std::nullopt;
    const std::wstring target = FileSystemPath(output, error);
    if (error)
        return std::nullopt;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        // The output need not exist yet, so a missing file is no error; any other failure is
        // reported.
        if (code != ERROR_FILE_NOT_FOUND) {
            error = WindowsError(code);
            return std::nullopt;
        }
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return std::nullopt;
    }
    ULARGE_INTEGER available{};
    // The query takes a folder, not a file.
    if (GetDiskFreeSpaceExW(FolderOf(target).c_str(), &available, nullptr, nullptr) == 0)
        return std::nullopt;
    return available.QuadPart;
}
