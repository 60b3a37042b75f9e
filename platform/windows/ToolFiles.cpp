// The command-line tool's files and console on Windows: wide names, binary descriptors.
#include "ToolFiles.h"

#include "WideText.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>  // after windows.h, which it needs

// A name that cannot be converted never reaches the file system: the caller gets -1 with errno
// EILSEQ, whichever conversion error it was.
int OpenForReading(const std::string& name)
{
    std::error_code error;
    const std::wstring wide = WideText(name, error);
    if (error) {
        errno = EILSEQ;
        return -1;
    }
    // Binary mode keeps CR LF pairs and Ctrl-Z bytes as they are in the file; child processes do
    // not inherit the descriptor.
    return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

long long ReadSome(int fd, char* buffer, std::size_t size)
{
    // _read returns an int and refuses larger counts, so a huge request becomes a shorter read.
    const auto count = static_cast<unsigned>(size < INT_MAX ? size : INT_MAX);
    return _read(fd, buffer, count);
}

// Reads at `offset` instead of the current position, by passing it to ReadFile in an OVERLAPPED;
// returns the bytes read, 0 at the end, or -1 with errno set.
long long ReadAt(int fd, char* buffer, std::size_t size, std::uint64_t offset)
{
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (file == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED at{};
    // The offset travels as two 32-bit halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const auto count = static_cast<DWORD>(size < INT_MAX ? size : INT_MAX);
    if (ReadFile(file, buffer, count, &got, &at))
        return static_cast<long long>(got);
    // With an OVERLAPPED, a read at or past the end fails with this code, which callers must see
    // as 0 bytes.
    if (GetLastError() == ERROR_HANDLE_EOF)
        return 0;
    errno = EIO;
    return -1;
}

int OpenScratchFile(const std::string& folder)
{
    std::error_code error;
    const std::wstring wide = WideText(folder, error);
    if (error) {
        errno = EILSEQ;
        return -1;
    }
    wchar_t name[MAX_PATH];
    // The 0 makes the system pick a unique name and create an empty file under it, so a failed
    // open below has to delete that file.
    if (GetTempFileNameW(wide.c_str(), L"qvs", 0, name) == 0) {
        errno = EACCES;
        return -1;
    }
    // Gone when closed, whatever ends the program.
    const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        errno = EACCES;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    // On success the descriptor owns the handle, and closing it closes both; on failure the handle
    // is still ours, and closing it deletes the file.
    if (fd < 0)
        CloseHandle(file);
    return fd;
}

std::string ScratchFolder()
{
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // A buffer that is too small yields the size needed, which is above MAX_PATH.
    if (length == 0 || length > MAX_PATH)
        return ".";
    return NarrowText(std::wstring_view(folder, length));
}

bool IsTerminal(int fd)
{
    // Only a console handle has a mode, so a file or a pipe gives false.
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

std::size_t TerminalColumns(int fd)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &info) == 0)
        return 0;
    // Both edges are inclusive: 0 to 119 is 120 columns.
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

void UseBinaryStandardStreams()
{
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    int count = 0;
    // argv is in the ANSI code page, which cannot hold every name, so the UTF-16 command line is
    // split afresh.
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return {argv, argv + argc};
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(NarrowText(wide[i]));
    // The array and its strings are one block, freed once.
    LocalFree(wide);
    return arguments;
}
