#include "FileAttributes.h"

#include <cerrno>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

// What says that a file has no such attribute, or its file system none at all.
bool IsAbsent(int error)
{
    return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP || error == ENOENT;
}

// The old file's access ACL, empty when it has none.
std::error_code ReadAccessAcl(const std::string& path, std::string& acl)
{
    acl.resize(256);
    for (;;) {
        const ssize_t size = getxattr(path.c_str(), kAccessAcl, acl.data(), acl.size());
        if (size >= 0) {
            acl.resize(static_cast<std::size_t>(size));
            return {};
        }
        if (errno != ERANGE) {
            acl.clear();
            return IsAbsent(errno) ? std::error_code() : LastError();
        }
        const ssize_t needed = getxattr(path.c_str(), kAccessAcl, nullptr, 0);
        if (needed < 0)
            return IsAbsent(errno) ? std::error_code() : LastError();
        acl.resize(static_cast<std::size_t>(needed));
    }
}

}  // namespace

std::error_code CarryOverAttributes(int fd, const std::string& oldPath, mode_t mode, uid_t owner, gid_t group)
{
    struct stat now { };
    if (fstat(fd, &now) != 0)
        return LastError();
    if ((now.st_uid != owner || now.st_gid != group) && fchown(fd, owner, group) != 0) {
        if (errno != EPERM)
            return LastError();
        if (now.st_gid != group && fchown(fd, static_cast<uid_t>(-1), group) != 0 && errno != EPERM)
            return LastError();
    }
    std::string acl;
    if (const std::error_code error = ReadAccessAcl(oldPath, acl))
        return error;
    // The ACL's entries hold the permission bits too, so it goes on after them.
    if (acl.empty() && fremovexattr(fd, kAccessAcl) != 0 && !IsAbsent(errno))
        return LastError();
    if (fchmod(fd, mode & ~static_cast<mode_t>(S_ISUID | S_ISGID)) != 0)
        return LastError();
    if (!acl.empty() && fsetxattr(fd, kAccessAcl, acl.data(), acl.size(), 0) != 0 && !IsAbsent(errno))
        return LastError();
    return {};
}
