#include "PageSetFiles.h"

#include "Diagnostics.h"
#include "PageFlusher.h"
#include "PageNavigation.h"
#include "SafeFileWriter.h"
#include "UsableCores.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Descriptors left for everything else the process opens.
constexpr rlim_t kDescriptorsKeptFree = 128;
// More unnamed pages than this are not held open, whatever the limit allows.
constexpr rlim_t kMostDescriptors = rlim_t{1} << 20;

enum class SetFault {
    NotAFile = 1,
    OwnedByOther,
};

class SetFaultCategory final : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "page set"; }
    [[nodiscard]] std::string message(int fault) const override
    {
        switch (static_cast<SetFault>(fault)) {
        case SetFault::NotAFile:
            return "it is not a regular file, and a page of a set replaces only files";
        case SetFault::OwnedByOther:
            return "it belongs to another user, in a folder where only a file's owner may replace it";
        }
        return "page set fault";
    }
};

std::error_code MakeError(SetFault fault)
{
    static const SetFaultCategory category;
    return {static_cast<int>(fault), category};
}

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

std::string_view BaseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool UnnamedFilesPossible()
{
    // Naming an unnamed file goes through /proc (AT_EMPTY_PATH needs a rare capability).
    static const bool possible = access("/proc/self/fd", X_OK) == 0;
    return possible;
}

bool IsUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

int LinkDescriptor(int fd, const std::string& name)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
}

// Lets the limit of open files reach its hard limit, for pages that wait unnamed; how many may.
std::size_t RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const rlim_t wanted = std::min(limit.rlim_max, kMostDescriptors);
    if (limit.rlim_cur < wanted) {
        const rlim_t before = limit.rlim_cur;
        limit.rlim_cur = wanted;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            limit.rlim_cur = before;
    }
    return limit.rlim_cur > kDescriptorsKeptFree * 2 ? static_cast<std::size_t>(limit.rlim_cur - kDescriptorsKeptFree)
                                                     : static_cast<std::size_t>(limit.rlim_cur / 2);
}

// A set of fewer pages is flushed page by page, as a thread would cost more than it spares.
constexpr std::uint64_t kPagesForFlusher = 16;

// Threads that remove the old pages of a committed set, at most; and the fewest pages worth them.
constexpr std::size_t kMostRemovers = 4;
constexpr std::size_t kPagesForHelpers = 16;

// The signals whose handlers undo a commit: held back while the commit undoes itself.
class HeldSignals {
public:
    HeldSignals()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &m_before);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t m_before{};
};

}  // namespace

PageSetFiles::PageSetFiles(std::string first, std::uint64_t count)
    : m_first(std::move(first))
    , m_count(count)
    , m_names(FolderOfPath(m_first), BaseName(m_first))
{ }

void PageSetFiles::FlusherEnd::operator()(PageFlusher* flusher) const noexcept
{
    delete flusher;
}

PageSetFiles::~PageSetFiles()
{
    m_flusher.reset();  // no flush may use a descriptor closed below
    if (!m_committed)
        Undo();
    for (Page& page : m_pages) {
        if (page.fd >= 0)
            close(page.fd);
        if (m_committed)
            PendingFiles::Drop(page.pending);
        else
            static_cast<void>(PendingFiles::Undo(page.pending));
    }
    if (m_lock >= 0)
        close(m_lock);  // and with it the lock
}

SetChange PageSetFiles::Change(std::uint64_t number) const
{
    return {m_kinds[number - 1], number, number <= m_count ? Target(number) : PageFileName(m_first, number)};
}

std::string PageSetFiles::Target(std::uint64_t number) const
{
    const Page& page = m_pages[number - 1];
    return page.link.empty() ? PageFileName(m_first, number) : page.link;
}

bool PageSetFiles::Fail(std::error_code error, std::string name)
{
    m_error = error;
    m_failedName = std::move(name);
    return false;
}

bool PageSetFiles::Begin()
{
    // The first page's folder is the set's lock: every run into the set takes it for the whole of
    // its writing, so that two runs cannot mix their pages. A folder we may not read cannot be
    // locked; its set is written unlocked.
    m_lock = open(m_names.Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lock < 0 && errno != EACCES)
        return Fail(LastError(), m_first);
    if (m_lock >= 0 && flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        Report("waiting for another run that writes the set \"" + m_first + "\"");
        while (flock(m_lock, LOCK_EX) != 0)
            if (errno != EINTR)
                return Fail(LastError(), m_first);
    }
    const Recovery recovery = RecoverSet(m_names, m_first);
    m_notice = recovery.notice;
    if (recovery.error)
        return Fail(recovery.error, recovery.failedName);

    m_descriptorBudget = RaiseDescriptorLimit();
    if (m_count >= kPagesForFlusher)
        m_flusher.reset(new PageFlusher());
    m_pages.resize(m_count);
    for (std::uint64_t number = 1; number <= m_count; ++number)
        if (!CheckPage(number, m_pages[number - 1]))
            return false;
    // The pages of an older, longer set are moved aside by the commit.
    for (std::uint64_t number = m_count + 1;; ++number) {
        const std::string name = PageFileName(m_first, number);
        struct stat info { };
        if (lstat(name.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            break;
        if (!CheckReplaceable(name, info))
            return false;
    }
    return true;
}

bool PageSetFiles::CheckPage(std::uint64_t number, Page& page)
{
    const std::string name = PageFileName(m_first, number);
    std::error_code error;
    const std::string target = SafeFileWriter::FollowLinks(name, error);
    if (error)
        return Fail(error, name);
    if (target != name)
        page.link = target;
    const std::string folder = FolderOfPath(target);
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t limit = longest > 0 ? static_cast<std::size_t>(longest) : 255;
    if (BaseName(name).size() > limit || BaseName(target).size() > limit)
        return Fail(std::make_error_code(std::errc::filename_too_long), name);
    struct stat info { };
    if (stat(target.c_str(), &info) == 0) {
        page.existed = true;
        page.mode = static_cast<int>(info.st_mode & 0777);
        return CheckReplaceable(target, info) || Fail(m_error, name);
    }
    if (errno != ENOENT)
        return Fail(LastError(), name);
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return Fail(LastError(), name);
    return true;
}

bool PageSetFiles::CheckReplaceable(const std::string& name, const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return Fail(std::make_error_code(std::errc::is_a_directory), name);
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return Fail(MakeError(SetFault::NotAFile), name);
    // A page we may not write stays as it is, as it would with a plain open.
    if (S_ISREG(info.st_mode) && faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0)
        return Fail(LastError(), name);
    const std::string folder = FolderOfPath(name);
    struct stat folderInfo { };
    if (stat(folder.c_str(), &folderInfo) != 0 || faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return Fail(LastError(), name);
    const uid_t self = geteuid();
    if ((folderInfo.st_mode & S_ISVTX) != 0 && self != 0 && info.st_uid != self && folderInfo.st_uid != self)
        return Fail(MakeError(SetFault::OwnedByOther), name);
    return true;
}

int PageSetFiles::Open(std::uint64_t number)
{
    Page& page = m_pages[number - 1];
    const std::string folder = FolderOfPath(Target(number));
    // An old page's mode comes when the page is complete; until then only its writer may read it.
    const mode_t mode = page.existed ? 0600 : 0666;
    if (UnnamedFilesPossible()) {
        page.fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (page.fd >= 0)
            return page.fd;
        if (!IsUnsupported(errno)) {
            Fail(LastError(), PageFileName(m_first, number));
            return -1;
        }
    }
    const std::string hidden = m_names.New(folder, number);
    page.pending = PendingFiles::Remove(hidden);
    if (!page.pending) {
        Fail(std::make_error_code(std::errc::not_enough_memory), PageFileName(m_first, number));
        return -1;
    }
    page.named = true;
    page.fd = open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (page.fd < 0)
        Fail(LastError(), PageFileName(m_first, number));
    return page.fd;
}

bool PageSetFiles::Finish(std::uint64_t number)
{
    Page& page = m_pages[number - 1];
    const std::string name = PageFileName(m_first, number);
    // The mode comes last: writing to a file clears its set-id bits.
    if (page.mode >= 0 && fchmod(page.fd, static_cast<mode_t>(page.mode)) != 0)
        return Fail(LastError(), name);
    const bool keepOpen = !page.named && m_descriptorsHeld < m_descriptorBudget;
    if (keepOpen) {
        ++m_descriptorsHeld;
    } else if (!page.named) {
        // Named before its flush: what a crash leaves under the hidden name, the next run removes.
        const std::string hidden = m_names.New(FolderOfPath(Target(number)), number);
        page.pending = PendingFiles::Remove(hidden);
        if (!page.pending)
            return Fail(std::make_error_code(std::errc::not_enough_memory), name);
        if (LinkDescriptor(page.fd, hidden) != 0)
            return Fail(LastError(), name);
        page.named = true;
    }
    // On disk before it may replace the old page, or a crash could leave the name on nothing: the
    // flusher's thread flushes a page that stays open while the next page is written, and the
    // commit waits for it. A page to be closed is flushed here, so that no descriptor beyond the
    // budget stays open while it waits for the flusher.
    const int fd = page.fd;
    if (!keepOpen)
        page.fd = -1;
    if (keepOpen && m_flusher && m_flusher->Flush(fd, number))
        return true;
    if (fsync(fd) != 0) {
        const std::error_code error = LastError();
        if (!keepOpen)
            close(fd);
        return Fail(error, name);
    }
    if (!keepOpen && close(fd) != 0)
        return Fail(LastError(), name);
    return true;
}

bool PageSetFiles::PutInPlace(std::uint64_t number, Page& page)
{
    const std::string name = PageFileName(m_first, number);
    const std::string target = Target(number);
    const std::string folder = FolderOfPath(target);
    const std::string hidden = m_names.New(folder, number);
    struct stat info { };
    const bool exists = lstat(target.c_str(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode))
            return Fail(std::make_error_code(std::errc::is_a_directory), name);
        // Kept under a second name first: the old page stays where readers look until its
        // replacement takes the name in one step.
        const std::string kept = m_names.Kept(folder, number);
        PendingFiles::Entry* restore = PendingFiles::Restore(kept, target);
        if (!restore)
            return Fail(std::make_error_code(std::errc::not_enough_memory), name);
        m_undo.push_back(restore);
        if (link(target.c_str(), kept.c_str()) != 0) {
            // Another user's file may not be linked (protected_hardlinks), nor a file on a file
            // system without links: it is moved aside, and the name is missing until the new page
            // takes it a moment later.
            if ((errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP) || rename(target.c_str(), kept.c_str()) != 0)
                return Fail(LastError(), name);
        }
        if (!page.named) {
            page.pending = PendingFiles::Remove(hidden);
            if (!page.pending)
                return Fail(std::make_error_code(std::errc::not_enough_memory), name);
            if (LinkDescriptor(page.fd, hidden) != 0)
                return Fail(LastError(), name);
            page.named = true;
        }
        if (rename(hidden.c_str(), target.c_str()) != 0)
            return Fail(LastError(), name);
    } else {
        PendingFiles::Entry* remove = PendingFiles::Remove(target);
        if (!remove)
            return Fail(std::make_error_code(std::errc::not_enough_memory), name);
        m_undo.push_back(remove);
        const int placed = page.named ? rename(hidden.c_str(), target.c_str()) : LinkDescriptor(page.fd, target);
        if (placed != 0) {
            const std::error_code error = LastError();
            // What took the name meanwhile is not ours to remove.
            m_undo.pop_back();
            PendingFiles::Drop(remove);
            return Fail(error, name);
        }
    }
    PendingFiles::Drop(page.pending);
    page.pending = nullptr;
    page.named = false;
    if (page.fd >= 0) {
        close(page.fd);
        page.fd = -1;
    }
    return true;
}

bool PageSetFiles::MoveStaleAside()
{
    for (std::uint64_t number = m_count + 1;; ++number) {
        const std::string name = PageFileName(m_first, number);
        struct stat info { };
        if (lstat(name.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            return true;
        const std::string kept = m_names.Kept(FolderOfPath(name), number);
        PendingFiles::Entry* restore = PendingFiles::Restore(kept, name);
        if (!restore)
            return Fail(std::make_error_code(std::errc::not_enough_memory), name);
        m_undo.push_back(restore);
        if (rename(name.c_str(), kept.c_str()) != 0)
            return Fail(LastError(), name);
    }
}

bool PageSetFiles::Commit()
{
    if (m_error)
        return false;
    if (m_flusher)
        if (const std::optional<PageFlusher::Failure> failure = m_flusher->Wait())
            return Fail(failure->error, PageFileName(m_first, failure->number));
    // What the commit will change, recorded on disk before the first change, so that the next run
    // can take back a commit that a SIGKILL or a power loss cut short.
    m_kinds.clear();
    for (std::uint64_t number = 1; number <= m_count; ++number) {
        struct stat info { };
        m_kinds.push_back(lstat(Target(number).c_str(), &info) == 0 ? SetChange::Kind::Kept : SetChange::Kind::Fresh);
    }
    for (std::uint64_t number = m_count + 1;; ++number) {
        struct stat info { };
        if (lstat(PageFileName(m_first, number).c_str(), &info) != 0
            || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            break;
        m_kinds.push_back(SetChange::Kind::Stale);
    }
    std::set<std::string> folders{m_names.Folder()};
    for (const Page& page : m_pages)
        if (!page.link.empty())
            folders.insert(FolderOfPath(page.link));
    m_folders.assign(folders.begin(), folders.end());

    const std::string journal = m_names.Journal();
    PendingFiles::Entry* removeJournal = PendingFiles::Remove(journal);
    if (!removeJournal)
        return Fail(std::make_error_code(std::errc::not_enough_memory), journal);
    m_undo.push_back(removeJournal);  // undone last, once every page is back
    const int fd = open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail(LastError(), journal);
        Undo();
        return false;
    }
    // Written a piece at a time: the record of a large set is as large as its names.
    std::string text(kJournalHead);
    std::error_code error;
    for (std::uint64_t number = m_count; number >= 1 && !error; --number) {
        AppendJournalLine(text, Change(number));
        if (text.size() >= 65536) {
            error = WriteAll(fd, text);
            text.clear();
        }
    }
    for (std::uint64_t number = m_count + 1; number <= m_kinds.size() && !error; ++number)
        AppendJournalLine(text, Change(number));
    text.append(kJournalEnd);
    if (!error)
        error = WriteAll(fd, text);
    if (!error && fsync(fd) != 0)
        error = LastError();
    if (close(fd) != 0 && !error)
        error = LastError();
    if (!error)
        error = SafeFileWriter::SyncFolder(m_names.Folder());
    if (error) {
        Fail(error, journal);
        Undo();
        return false;
    }

    // The first page, where readers enter the set, goes in last.
    bool placed = true;
    for (std::uint64_t number = m_count; number >= 1 && placed; --number)
        placed = PutInPlace(number, m_pages[number - 1]);
    placed = placed && MoveStaleAside();
    if (placed)
        if (const std::error_code flushed = FlushFolders())
            placed = Fail(flushed, m_names.Folder());
    // The commit's one step: the record says from now on that the new set is complete. A signal
    // that comes before the step is taken back renames the record back first.
    if (placed) {
        PendingFiles::Entry* back = PendingFiles::Restore(m_names.Done(), journal);
        if (!back)
            placed = Fail(std::make_error_code(std::errc::not_enough_memory), journal);
        else
            m_undo.push_back(back);
    }
    if (placed && rename(journal.c_str(), m_names.Done().c_str()) != 0)
        placed = Fail(LastError(), journal);
    if (!placed) {
        Undo();
        return false;
    }

    // Every new page is in place and on disk: from here on the set is the new one.
    for (PendingFiles::Entry* entry : m_undo)
        PendingFiles::Drop(entry);
    m_undo.clear();
    m_committed = true;
    if (const std::error_code flushed = SafeFileWriter::SyncFolder(m_names.Folder())) {
        m_flushError = flushed;
        m_flushFolder = m_names.Folder();
    }
    RemoveKept();
    return true;
}

void PageSetFiles::RemoveKept()
{
    std::vector<std::string> kept;
    for (std::uint64_t number = 1; number <= m_kinds.size(); ++number)
        if (m_kinds[number - 1] != SetChange::Kind::Fresh)
            kept.push_back(m_names.Kept(FolderOfPath(Change(number).target), number));
    // Removing an old page gives its storage back, which the kernel does then and there: about a
    // millisecond for a page of 4 MB. Many pages are removed on the cores the process may use.
    std::atomic<std::size_t> next{0};
    std::mutex failure;
    const auto remove = [&] {
        for (std::size_t i = next++; i < kept.size(); i = next++) {
            if (unlink(kept[i].c_str()) == 0 || errno == ENOENT)
                continue;
            const std::error_code error = LastError();
            const std::lock_guard<std::mutex> hold(failure);
            if (m_leftName.empty()) {
                m_leftError = error;
                m_leftName = kept[i];
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        const std::size_t wanted = std::min(UsableCores(), kMostRemovers) - 1;
        try {
            while (kept.size() >= kPagesForHelpers && helpers.size() < wanted)
                helpers.emplace_back(remove);
        } catch (const std::system_error&) {
            // No more threads: this one removes what they would have.
        }
        remove();
    }
    for (const std::string& folder : m_folders)
        if (const std::error_code error = SafeFileWriter::SyncFolder(folder); error && !m_flushError) {
            m_flushError = error;
            m_flushFolder = folder;
        }
    // The record stays while a kept page is left, for the next run to remove it.
    if (!m_leftName.empty())
        return;
    if (unlink(m_names.Done().c_str()) != 0) {
        m_leftError = LastError();
        m_leftName = m_names.Done();
        return;
    }
    if (const std::error_code error = SafeFileWriter::SyncFolder(m_names.Folder()); error && !m_flushError) {
        m_flushError = error;
        m_flushFolder = m_names.Folder();
    }
}

void PageSetFiles::Undo() noexcept
{
    if (m_undo.empty())
        return;
    const HeldSignals held;
    // Every page back first, and on disk, before the record of the commit goes.
    for (std::size_t entry = m_undo.size(); entry > 1; --entry)
        static_cast<void>(PendingFiles::Undo(m_undo[entry - 1]));
    static_cast<void>(FlushFolders());
    static_cast<void>(PendingFiles::Undo(m_undo.front()));
    m_undo.clear();
    static_cast<void>(SafeFileWriter::SyncFolder(m_names.Folder()));
}

std::error_code PageSetFiles::FlushFolders()
{
    std::error_code first;
    for (const std::string& folder : m_folders)
        if (const std::error_code error = SafeFileWriter::SyncFolder(folder); error && !first)
            first = error;
    return first;
}
