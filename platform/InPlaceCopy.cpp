#include "InPlaceCopy.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An old content up to this size is kept in memory.
constexpr off_t kKeptInMemory = off_t{1} << 20;
// What a signal handler copies at a time, on its stack.
constexpr std::size_t kHandlerBuffer = std::size_t{1} << 16;
// What the copy over the file moves at a time; between two, it looks whether a handler wants it
// to stop.
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

std::error_code WriteAllAt(int fd, const char* bytes, std::size_t size, off_t offset) noexcept
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size, offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        if (written == 0)
            return std::make_error_code(std::errc::io_error);
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return {};
}

// Reads up to `size` bytes at `offset`; the count read, or -1 with errno set.
ssize_t ReadAt(int fd, char* bytes, std::size_t size, off_t offset) noexcept
{
    for (;;) {
        const ssize_t got = ::pread(fd, bytes, size, offset);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// Copies the whole of `from` to the start of `to` through `buffer`; the bytes copied go to
// `copied`.
std::error_code CopyContent(int from, int to, char* buffer, std::size_t size, off_t& copied) noexcept
{
    copied = 0;
    for (;;) {
        const ssize_t got = ReadAt(from, buffer, size, copied);
        if (got < 0)
            return LastError();
        if (got == 0)
            return {};
        if (const std::error_code error = WriteAllAt(to, buffer, static_cast<std::size_t>(got), copied))
            return error;
        copied += got;
    }
}

// A folder that takes no files says so with one of these; memory takes the content then.
bool IsRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ENOENT || error == ENOTDIR;
}

// The copy under way, for a signal handler. Who puts the old content back is settled by one
// exchange of `state`: the handler, when it comes while the copy runs; the copier, when the copy
// failed first.
enum CopyState : int { kIdle, kCopying, kHandlerPutsBack, kCopierPutsBack, kPutBack };
struct CopyUnderWay {
    std::atomic<int> state{kIdle};
    std::atomic<pid_t> copier{0};
    std::atomic<bool> parked{false};  // the copier has stopped for good, for a handler on another thread
    std::atomic<int> target{-1};
    std::atomic<const KeptContent*> old{nullptr};
};
CopyUnderWay g_copy;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<const KeptContent*>::is_always_lock_free,
    "a signal handler reads the copy under way");

// A copier that a handler has taken over from waits here for the end of the program.
[[noreturn]] void Park() noexcept
{
    g_copy.parked.store(true);
    for (;;)
        ::pause();
}

void Nap() noexcept
{
    timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
}

}  // namespace

int OpenScratchFile()
{
    const char* folder = std::getenv("TMPDIR");
    const std::string base = folder && *folder ? folder : "/tmp";
    int fd = ::open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string pattern = base + "/.quorvel-scratch-XXXXXX";
        fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(pattern.c_str());
    }
    if (fd < 0 && IsRefusal(errno))
        fd = memfd_create("quorvel-scratch", MFD_CLOEXEC);
    return fd;
}

KeptContent::~KeptContent()
{
    if (m_copy >= 0)
        ::close(m_copy);
}

bool KeptContent::Keep(int fd, std::error_code& error)
{
    struct stat info { };
    if (fstat(fd, &info) != 0) {
        error = LastError();
        return false;
    }
    if (info.st_size > kKeptInMemory) {
        m_copy = OpenScratchFile();
        if (m_copy < 0) {
            error = LastError();
            return false;
        }
        std::vector<char> buffer(kCopyChunk);
        error = CopyContent(fd, m_copy, buffer.data(), buffer.size(), m_size);
        return !error;
    }
    m_bytes.resize(static_cast<std::size_t>(info.st_size));
    for (;;) {
        const ssize_t got
            = ReadAt(fd, m_bytes.data() + m_size, m_bytes.size() - static_cast<std::size_t>(m_size), m_size);
        if (got < 0) {
            error = LastError();
            return false;
        }
        m_size += got;
        if (got == 0 || static_cast<std::size_t>(m_size) == m_bytes.size())
            break;
    }
    m_bytes.resize(static_cast<std::size_t>(m_size));
    return true;
}

std::error_code KeptContent::PutBack(int fd) const noexcept
{
    // Emptied first, so that the space the new content took is there for the old one.
    if (::ftruncate(fd, 0) != 0)
        return LastError();
    std::error_code error;
    if (m_copy >= 0) {
        char buffer[kHandlerBuffer];
        off_t copied = 0;
        error = CopyContent(m_copy, fd, buffer, sizeof buffer, copied);
    } else {
        error = WriteAllAt(fd, m_bytes.data(), m_bytes.size(), 0);
    }
    if (!error && ::fsync(fd) != 0)
        error = LastError();
    return error;
}

std::error_code CopyOver(int from, int target, const KeptContent* old)
{
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    struct stat page { };
    if (fstat(from, &page) != 0)
        return LastError();
    std::vector<char> buffer(kCopyChunk);  // before the target is touched: nothing can run short then

    g_copy.target.store(target);
    g_copy.old.store(old);
    g_copy.parked.store(false);
    g_copy.copier.store(gettid());
    g_copy.state.store(kCopying);
    std::error_code error;
    for (off_t copied = 0; !error && copied < page.st_size;) {
        const ssize_t got = ReadAt(from, buffer.data(), buffer.size(), copied);
        if (got <= 0) {
            error = got < 0 ? LastError() : std::make_error_code(std::errc::io_error);  // the page shrank
            break;
        }
        error = WriteAllAt(target, buffer.data(), static_cast<std::size_t>(got), copied);
        copied += got;
        if (g_copy.state.load() != kCopying)
            Park();
    }
    // An old content longer than the new one is cut off only now: until here the file keeps its size.
    if (!error && ::ftruncate(target, page.st_size) != 0)
        error = LastError();
    if (!error && ::fsync(target) != 0)
        error = LastError();
    int expected = kCopying;
    if (!g_copy.state.compare_exchange_strong(expected, error ? kCopierPutsBack : kIdle))
        Park();  // a handler puts the old content back and ends the program
    if (error) {
        if (old)
            static_cast<void>(old->PutBack(target));
        g_copy.state.store(kIdle);
    }
    return error;
}

void PutBackInterruptedCopy() noexcept
{
    int expected = kCopying;
    if (g_copy.state.compare_exchange_strong(expected, kHandlerPutsBack)) {
        // A copier on another thread finishes the chunk it writes and stops; on this thread it
        // is stopped already.
        if (g_copy.copier.load() != gettid())
            while (!g_copy.parked.load())
                Nap();
    } else if (expected == kCopierPutsBack && g_copy.copier.load() == gettid()) {
        // The copier's own putting back, interrupted here: done again, whole.
    } else {
        // Another thread puts the old content back: the program ends only once it is there.
        while (g_copy.state.load() == kCopierPutsBack || g_copy.state.load() == kHandlerPutsBack)
            Nap();
        return;
    }
    if (const KeptContent* old = g_copy.old.load())
        static_cast<void>(old->PutBack(g_copy.target.load()));
    g_copy.state.store(kPutBack);
}
