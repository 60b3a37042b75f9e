/*
 * Follows the output name to its final target, turns away existing targets that are not regular
 * files, and asks the file system of the target's folder for its free blocks.
 */
#include "FreeSpace.h"

#include "SafeFileWriter.h"
#include "SetJournal.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

std::optional<std::uint64_t> FreeBytesFor(const std::string& output, std::error_code& error)
{
    if (output == "-")
        return std::nullopt;
    const std::string target = SafeFileWriter::FollowLinks(output, error);
    if (error)
        return std::nullopt;
    struct stat info { };
    if (stat(target.c_str(), &info) != 0) {
        // A target that does not exist yet is no error, since only its folder is asked below.
        if (errno != ENOENT) {
            error = {errno, std::generic_category()};
            return std::nullopt;
        }
    } else if (!S_ISREG(info.st_mode)) {
        return std::nullopt;  // written in place, as it is
    }
    struct statvfs space { };
    // A failure here leaves `error` clear: the space is merely unknown.
    if (statvfs(FolderOfPath(target).c_str(), &space) != 0)
        return std::nullopt;
    // The blocks kept for root are root's to use.
    const std::uint64_t blocks = geteuid() == 0 ? space.f_bfree : space.f_bavail;
    // Blocks are counted in units of f_frsize: 1000 blocks of 4096 bytes give 4096000.
    return blocks * static_cast<std::uint64_t>(space.f_frsize);
}
