#include "InputIsOutput.h"

#include "PageNavigation.h"

#include <unistd.h>

namespace {

bool IsSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<PageOverInput> FindPageOverInput(
    const struct stat& input, const std::string& output, std::uint64_t pageCount)
{
    // A system that numbers no files (Windows gives every file inode 0) cannot tell them apart so.
    if (input.st_ino == 0)
        return std::nullopt;
    struct stat info { };
    if (output == "-") {
        // A pipe or a terminal is never the input file; a file that standard output appends to is.
        if (S_ISREG(input.st_mode) && fstat(STDOUT_FILENO, &info) == 0 && IsSameFile(info, input))
            return PageOverInput{1, output};
        return std::nullopt;
    }
    for (std::uint64_t number = 1; number <= pageCount; ++number) {
        std::string name = PageFileName(output, number);
        if (stat(name.c_str(), &info) == 0 && IsSameFile(info, input))
            return PageOverInput{number, std::move(name)};
    }
    return std::nullopt;
}
