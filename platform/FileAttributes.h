// FileAttributes: what a file that replaces another takes over from it.
#pragma once

#include <string>
#include <system_error>

#include <sys/types.h>

/// Gives the new file open at `fd` the attributes of the old file `oldPath` that it replaces,
/// whose mode bits, owner and group were `mode`, `owner` and `group`: the owner and group where
/// this process may give them (root may; another user may give a group it belongs to), the mode
/// bits without set-user-id and set-group-id (a page is no program, and writing a file clears
/// them too), and the POSIX access ACL, which is taken away from a new file that inherited one
/// the old file did not have. Extended attributes other than the ACL are not carried over.
[[nodiscard]] std::error_code CarryOverAttributes(
    int fd, const std::string& oldPath, mode_t mode, uid_t owner, gid_t group);
