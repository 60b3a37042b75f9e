#include "LinkFollowing.h"

#include <cerrno>
#include <cstddef>
#include <deque>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A refusal carries the name of its link: the texts are kept for the life of the program and the
// error's value is the number of its text (from 1: 0 is no error), so that error codes can be
// copied freely.
class RefusedLinkCategory final : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "symbolic link"; }
    [[nodiscard]] std::string message(int value) const override
    {
        const std::lock_guard lock(m_mutex);
        const auto index = static_cast<std::size_t>(value) - 1;
        return value > 0 && index < m_messages.size() ? m_messages[index]
                                                      : std::string("a symbolic link is not followed");
    }
    [[nodiscard]] std::error_condition default_error_condition(int) const noexcept override
    {
        return std::errc::permission_denied;
    }

    std::error_code Refuse(std::string message)
    {
        const std::lock_guard lock(m_mutex);
        m_messages.push_back(std::move(message));
        return {static_cast<int>(m_messages.size()), *this};
    }

private:
    mutable std::mutex m_mutex;
    std::deque<std::string> m_messages;
};

RefusedLinkCategory& RefusedLinks()
{
    static RefusedLinkCategory category;
    return category;
}

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

// Sticky and writable for everyone: any user may put a link there, and only its owner (or the
// folder's) may take it away.
bool IsSharedFolder(const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

}  // namespace

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ResolveLinks(std::string path, std::error_code& error)
{
    std::string sharedLink;  // the last link on the way that lay in a shared folder
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info { };
        if (lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT)
                error = LastError();
            return path;
        }
        if (!S_ISLNK(info.st_mode)) {
            if (!sharedLink.empty() && (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode))) {
                std::string message = "the symbolic link \"" + sharedLink;
                message += "\" lies in a sticky folder that everyone may write and leads to the device \"";
                message += path;
                message += "\", which is not written through such a link";
                error = RefusedLinks().Refuse(std::move(message));
            }
            return path;
        }
        struct stat folder { };
        if (stat(FolderOf(path).c_str(), &folder) != 0) {
            error = LastError();
            return path;
        }
        if (IsSharedFolder(folder)) {
            if (info.st_uid != geteuid() && info.st_uid != folder.st_uid) {
                error = RefusedLinks().Refuse("the symbolic link \"" + path
                    + "\" is not followed: it lies in a sticky folder that everyone may write and belongs "
                      "neither to this user nor to the folder's owner");
                return path;
            }
            sharedLink = path;
        }
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            error = LastError();
            return path;
        }
        if (static_cast<std::size_t>(length) >= target.size())
            continue;  // the link changed meanwhile: looked at again
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path).append("/").append(target);
    }
    return path;  // a loop of links: looking at it reports ELOOP
}
