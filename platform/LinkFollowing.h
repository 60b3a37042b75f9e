// LinkFollowing: the symbolic links of an output name, followed only where Linux lets a process
// follow them in a folder that others share.
#pragma once

#include <string>
#include <system_error>

/// Follows the symbolic links of `path` one after another to the name that is finally written,
/// which may not exist yet. A link that lies in a sticky folder that everyone may write (as /tmp
/// is) is followed only when it belongs to the user of this process or to the folder's owner, the
/// rule of Linux's `fs.protected_symlinks`, whatever that setting is: another user's link there
/// could send the write anywhere its owner chose. A block or character device reached through
/// such a link is refused as well. A refusal names the link; it compares equal to
/// `std::errc::permission_denied`. A name that cannot be looked at is an error too (it might be a
/// link, which a rename would replace), and a loop of links is left for the caller to meet as
/// ELOOP.
[[nodiscard]] std::string ResolveLinks(std::string path, std::error_code& error);

/// The folder part of `path`: "." for a bare name, "/" for a name in the root.
[[nodiscard]] std::string FolderOf(const std::string& path);
