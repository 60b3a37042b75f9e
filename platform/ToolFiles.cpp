/*
 * Thin wrappers over the POSIX calls for files and terminals, which leave errors in errno for the
 * caller.
 */
#include "ToolFiles.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

int OpenForReading(const std::string& name)
{
    return open(name.c_str(), O_RDONLY | O_CLOEXEC);
}

long long ReadSome(int fd, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

long long ReadAt(int fd, char* buffer, std::size_t size, std::uint64_t offset)
{
    for (;;) {
        // `pread` leaves the descriptor's position alone, so threads sharing `fd` do not disturb
        // each other.
        const ssize_t got = pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int OpenScratchFile(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only errors that can mean "no O_TMPFILE here" lead to the named file; others, such as
    // EACCES, go straight back as -1.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // `mkostemp` writes the name it chose over the X's, so `unlink` gets the real one. The open
    // descriptor keeps the file alive without its name.
    std::string name = folder + "/.quorvel-spool-XXXXXX";
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        unlink(name.c_str());
    return named;
}

std::string ScratchFolder()
{
    const char* temporary = std::getenv("TMPDIR");
    return temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
}

bool IsTerminal(int fd)
{
    return isatty(fd) == 1;
}

std::size_t TerminalColumns(int fd)
{
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void UseBinaryStandardStreams()
{ }

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return {argv, argv + argc};
}
