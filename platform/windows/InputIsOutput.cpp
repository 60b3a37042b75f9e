// FindPageOverInput on Windows, where the C runtime's stat has no inode number: a page is the
// input when the runtime's description of the two agrees in everything it holds (drive, size,
// times to the second, kind). Two distinct files that agree in all of that are taken for one,
// which refuses a page that would have been safe; the input is never missed. Should a page be
// the input after all, its replacement would fail anyway: the input is held open without the
// sharing that a replacement needs.
#include "InputIsOutput.h"

#include "PageNavigation.h"
#include "WideText.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

bool IsSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_size == b.st_size && a.st_mtime == b.st_mtime && a.st_ctime == b.st_ctime
        && a.st_mode == b.st_mode;
}

bool StatusOf(const std::string& name, struct stat& info)
{
    std::error_code error;
    const std::wstring wide = WideText(name, error);
    if (error)
        return false;
    const HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY);
    if (fd < 0) {
        CloseHandle(file);
        return false;
    }
    const bool known = fstat(fd, &info) == 0;
    _close(fd);
    return known;
}

}  // namespace

std::optional<PageOverInput> FindPageOverInput(
    const struct stat& input, const std::string& output, std::uint64_t pageCount)
{
    struct stat info { };
    if (output == "-") {
        if (S_ISREG(input.st_mode) && fstat(1, &info) == 0 && S_ISREG(info.st_mode) && IsSameFile(info, input))
            return PageOverInput{1, output};
        return std::nullopt;
    }
    if (!S_ISREG(input.st_mode))
        return std::nullopt;
    for (std::uint64_t number = 1; number <= pageCount; ++number) {
        std::string name = PageFileName(output, number);
        if (StatusOf(name, info) && IsSameFile(info, input))
            return PageOverInput{number, std::move(name)};
    }
    return std::nullopt;
}
