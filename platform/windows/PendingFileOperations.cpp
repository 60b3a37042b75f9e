// The undoing operations on Windows, where the names (UTF-8) go to the W functions. A console
// control event runs its handler on a thread of its own, not between two instructions of another:
// there is no async-signal restriction to keep here, but no allocation is needed either.
#include "PendingFileOperations.h"

#include <cerrno>

#include <windows.h>

namespace {

constexpr int kLongestPath = 32768;

bool Widen(const char* text, wchar_t (&wide)[kLongestPath])
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, kLongestPath) > 0;
}

int Failed(DWORD code)
{
    errno = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? ENOENT
        : code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ? EACCES
                                                                         : EIO;
    return -1;
}

}  // namespace

int RenameReplacing(const char* from, const char* to) noexcept
{
    static wchar_t wideFrom[kLongestPath];  // one undoing at a time: the registry's walk is serial
    static wchar_t wideTo[kLongestPath];
    if (!Widen(from, wideFrom) || !Widen(to, wideTo))
        return Failed(ERROR_INVALID_NAME);
    if (MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        return Failed(GetLastError());
    return 0;
}

int RemoveFileNamed(const char* path) noexcept
{
    static wchar_t wide[kLongestPath];
    if (!Widen(path, wide))
        return Failed(ERROR_INVALID_NAME);
    if (DeleteFileW(wide) == 0)
        return Failed(GetLastError());
    return 0;
}
