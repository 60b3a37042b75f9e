#include "SafeFileWriter.h"

#include "FileAttributes.h"
#include "InPlaceCopy.h"
#include "LinkFollowing.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

std::string HiddenName(const std::string& folder)
{
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char text[64];
    std::snprintf(text, sizeof text, "%x%x%llx", static_cast<unsigned>(getpid()), counter++, ticks & 0xFFFFFFFFull);
    return folder + "/.quorvel-" + text + ".tmp";
}

// A file system without unnamed files refuses them with one of these.
bool IsUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool IsRefusal(const std::error_code& error)
{
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
}

// Flushes the folder open at `fd` and closes it.
std::error_code FlushFolder(int fd) noexcept
{
    std::error_code error;
    // Some file systems cannot flush a folder, and say so with EINVAL.
    if (::fsync(fd) != 0 && errno != EINVAL)
        error = LastError();
    if (::close(fd) != 0 && !error)
        error = LastError();
    return error;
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
    m_target = ResolveLinks(std::string(name), m_error);
    m_folder = FolderOf(m_target);
    if (m_error)
        return;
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
        OpenInPlace(false);  // a device or a pipe: there is nothing to replace
        return;
    }
    // A file we may not write stays as it is, as it would with a plain open.
    if (exists && faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) {
        m_error = LastError();
        return;
    }
    if (exists) {
        m_mode = static_cast<int>(info.st_mode & 07777);
        m_owner = info.st_uid;
        m_group = info.st_gid;
    }
    if (OpenUnnamed(exists) || (!m_error && OpenNamed(exists)))
        return;
    // Only a folder that refuses new files sends the page to the old file itself; any other fault
    // (a missing folder, a full disk) would fail there too.
    if (exists && IsRefusal(m_error)) {
        m_error.clear();
        OpenInPlace(true);
    }
}

SafeFileWriter::~SafeFileWriter()
{
    Abandon();
}

bool SafeFileWriter::OpenUnnamed(bool exists)
{
    // Without /proc the file could not be given a name when it is complete (AT_EMPTY_PATH needs a
    // capability that is rarely there without it).
    if (::access("/proc/self/fd", X_OK) != 0)
        return false;
    // An old file's mode comes when the file is complete; until then only its writer may read it.
    const int fd = ::open(m_folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0) {
        if (!IsUnsupported(errno))
            m_error = LastError();
        return false;
    }
    m_fd = fd;
    m_unnamed = true;
    return true;
}

bool SafeFileWriter::OpenNamed(bool exists)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = HiddenName(m_folder);
        // Known before it exists, so that no signal finds it there and unknown.
        if (!Remember(name))
            return false;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0) {
            const int error = errno;
            Forget();
            if (error == EEXIST)
                continue;
            m_error = {error, std::generic_category()};
            return false;
        }
        m_fd = fd;
        m_temporary = std::move(name);
        return true;
    }
    m_error = std::make_error_code(std::errc::file_exists);
    return false;
}

void SafeFileWriter::OpenInPlace(bool regular)
{
    m_inPlace = true;
    m_regular = regular;
    if (!regular) {
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            m_error = LastError();
        return;
    }
    // The file is not touched until the page is complete: the page goes to a scratch file first.
    m_inPlaceTarget = ::open(m_target.c_str(), O_RDWR | O_CLOEXEC);
    m_readable = m_inPlaceTarget >= 0;
    if (!m_readable && errno == EACCES) {
        // A file we may write but not read: its content cannot be kept, as a plain open could not.
        m_inPlaceTarget = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (m_inPlaceTarget < 0) {
        m_error = LastError();
        return;
    }
    m_fd = OpenScratchFile();
    if (m_fd < 0)
        Fail(LastError());
}

// Copies the complete page over the old file in one pass, which puts the old content back on any
// failure and on SIGINT, SIGTERM and SIGHUP until the page is on disk.
bool SafeFileWriter::CopyPageOver()
{
    KeptContent old;
    std::error_code error;
    if (m_readable && !old.Keep(m_inPlaceTarget, error))
        return Fail(error);
    // A page is no program: set-id bits go where this process may take them away.
    if (m_mode >= 0 && (m_mode & (S_ISUID | S_ISGID)) != 0)
        static_cast<void>(
            ::fchmod(m_inPlaceTarget, static_cast<mode_t>(m_mode) & ~static_cast<mode_t>(S_ISUID | S_ISGID)));
    if ((error = CopyOver(m_scratch, m_inPlaceTarget, m_readable ? &old : nullptr)))
        return Fail(error);
    // Once the page is on disk, a failed close changes nothing in the file.
    ::close(m_inPlaceTarget);
    m_inPlaceTarget = -1;
    ::close(m_scratch);
    m_scratch = -1;
    return true;
}

bool SafeFileWriter::Remember(const std::string& name)
{
    m_pending = PendingFiles::Remove(name);
    if (!m_pending)
        m_error = std::make_error_code(std::errc::not_enough_memory);
    return m_pending != nullptr;
}

void SafeFileWriter::Forget() noexcept
{
    PendingFiles::Drop(m_pending);
    m_pending = nullptr;
}

bool SafeFileWriter::Link()
{
    char descriptor[32];
    std::snprintf(descriptor, sizeof descriptor, "/proc/self/fd/%d", m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = HiddenName(m_folder);
        if (!Remember(name))
            return Fail(m_error);
        int linked = ::linkat(AT_FDCWD, descriptor, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT)
            linked = ::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            m_temporary = std::move(name);
            return true;
        }
        const std::error_code error = LastError();
        Forget();
        if (error != std::errc::file_exists)
            return Fail(error);
    }
    return Fail(std::make_error_code(std::errc::file_exists));
}

bool SafeFileWriter::Write(std::string_view bytes)
{
    if (m_error)
        return false;
    if (const std::error_code error = WriteAll(m_fd, bytes))
        return Fail(error);
    return true;
}

bool SafeFileWriter::Prepare()
{
    if (m_error)
        return false;
    if (m_prepared)
        return true;
    if (m_mode >= 0 && !m_inPlace) {
        if (const std::error_code error = CarryOverAttributes(
                m_fd, m_target, static_cast<mode_t>(m_mode), static_cast<uid_t>(m_owner), static_cast<gid_t>(m_group)))
            return Fail(error);
    }
    // A page written in place waits in its scratch file, which needs no flush, for `Commit`.
    if (m_inPlace && m_regular) {
        m_scratch = m_fd;
        m_fd = -1;
        m_prepared = true;
        return true;
    }
    // On disk before it may replace the old file, or a crash could leave the name on nothing.
    if (!m_inPlace && ::fsync(m_fd) != 0)
        return Fail(LastError());
    if (m_unnamed && !Link())
        return false;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail(LastError());
    m_prepared = true;
    return true;
}

bool SafeFileWriter::Commit()
{
    if (m_committed)
        return !m_error;
    if (!Prepare())
        return false;
    if (m_inPlace) {
        if (m_regular && !CopyPageOver())
            return false;
        m_committed = true;
        return true;
    }
    // Opened before the rename, so that a folder that cannot be flushed keeps its old file. A
    // folder we may not read cannot be flushed by us at all.
    int folder = -1;
    if (m_syncFolder) {
        folder = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 && errno != EACCES)
            return Fail(LastError());
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const std::error_code error = LastError();
        if (folder >= 0)
            ::close(folder);
        return Fail(error);
    }
    Forget();
    m_temporary.clear();
    m_committed = true;
    if (folder >= 0)
        m_error = FlushFolder(folder);
    return !m_error;
}

std::string SafeFileWriter::FollowLinks(std::string_view name, std::error_code& error)
{
    return ResolveLinks(std::string(name), error);
}

std::error_code SafeFileWriter::SyncFolder(std::string_view folder)
{
    const int fd = ::open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? std::error_code() : LastError();
    return FlushFolder(fd);
}

void SafeFileWriter::RemovePendingFiles() noexcept
{
    PutBackInterruptedCopy();
    PendingFiles::UndoAll();
}

bool SafeFileWriter::Fail(std::error_code error)
{
    m_error = error;
    Abandon();
    return false;
}

void SafeFileWriter::Abandon() noexcept
{
    // A file written in place is untouched until its copy, which puts back what it changed.
    for (int* fd : {&m_fd, &m_scratch, &m_inPlaceTarget}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
    Forget();
}
