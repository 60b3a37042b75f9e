#include "SafeFileWriter.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the name that is finally written, which may not exist yet.
std::string ResolveLinks(std::string path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info { };
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return path;  // opening it reports the fault
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path).append("/").append(target);
    }
    return path;  // a loop of links: opening it reports ELOOP
}

std::string UniqueSuffix()
{
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char text[64];
    std::snprintf(text, sizeof text, "%x%x%llx", static_cast<unsigned>(getpid()), counter++, ticks & 0xFFFFFFFFull);
    return text;
}

}  // namespace

std::error_code WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // Linux writes at most about 2 GiB in one call.
        const std::size_t chunk = bytes.size() < (std::size_t{1} << 30) ? bytes.size() : (std::size_t{1} << 30);
        const ssize_t written = ::write(fd, bytes.data(), chunk);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        if (written == 0)
            return std::make_error_code(std::errc::io_error);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

SafeFileWriter::SafeFileWriter(std::string_view name)
{
    if (name.empty()) {
        m_error = std::make_error_code(std::errc::no_such_file_or_directory);
        return;
    }
    m_target = ResolveLinks(std::string(name));
    struct stat info { };
    const bool exists = stat(m_target.c_str(), &info) == 0;
    // Only a name that is surely free may get a new file: a name we cannot look at might be a
    // device, which a rename would replace.
    if (!exists && errno != ENOENT) {
        m_error = LastError();
        return;
    }
    if (exists && S_ISDIR(info.st_mode)) {
        m_error = std::make_error_code(std::errc::is_a_directory);
        return;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        OpenInPlace(O_WRONLY);  // a device or a pipe: there is nothing to replace
        return;
    }
    // A file we may not write stays as it is, as it would with a plain open.
    if (exists && faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) {
        m_error = LastError();
        return;
    }
    if (OpenTemporary(exists ? static_cast<int>(info.st_mode & 07777) : -1, exists))
        return;
    // Only a folder that refuses new files sends the page to the old file itself; any other fault
    // (a missing folder, a full disk) would fail there too, after destroying it.
    if (m_error == std::errc::permission_denied || m_error == std::errc::operation_not_permitted) {
        m_error.clear();
        OpenInPlace(O_WRONLY | O_CREAT | O_TRUNC);
    }
}

SafeFileWriter::~SafeFileWriter()
{
    Abandon();
}

void SafeFileWriter::OpenInPlace(int flags)
{
    m_fd = ::open(m_target.c_str(), flags | O_CLOEXEC, 0666);
    if (m_fd < 0)
        m_error = LastError();
}

bool SafeFileWriter::OpenTemporary(int existingMode, bool exists)
{
    const std::string folder = FolderOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/.quorvel-" + UniqueSuffix() + ".tmp";
        // 0666 lets the umask decide for a new file, as a plain open would.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            m_error = LastError();
            return false;
        }
        if (exists && fchmod(fd, static_cast<mode_t>(existingMode)) != 0) {
            m_error = LastError();
            ::close(fd);
            ::unlink(name.c_str());
            return false;
        }
        m_fd = fd;
        m_temporary = std::move(name);
        return true;
    }
    m_error = std::make_error_code(std::errc::file_exists);
    return false;
}

bool SafeFileWriter::Write(std::string_view bytes)
{
    if (m_error)
        return false;
    m_error = WriteAll(m_fd, bytes);
    return !m_error;
}

bool SafeFileWriter::Prepare()
{
    if (m_error)
        return false;
    if (m_prepared)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        m_error = LastError();
        return false;
    }
    m_prepared = true;
    return true;
}

bool SafeFileWriter::Commit()
{
    if (!Prepare())
        return false;
    if (!m_temporary.empty()) {
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            m_error = LastError();
            return false;
        }
        m_temporary.clear();
    }
    return true;
}

void SafeFileWriter::Abandon() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}
