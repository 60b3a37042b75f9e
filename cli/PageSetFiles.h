// PageSetFiles: the files of a numbered set of pages, put in place all together or not at all.
#pragma once

#include "PendingFiles.h"
#include "SetJournal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

/// The files of pages 1 to N of a set, written one after another and then committed as one.
///
/// `Begin` takes the set's lock (concurrent runs into one set wait for each other), finishes what
/// an interrupted run left (see `RecoverSet`) and checks every name before anything is written:
/// each must fit the file system's name length, and each old page must be a regular file that
/// this process may replace. Each page is written to a file without a name in its folder, which
/// keeps its descriptor until the commit; beyond what descriptors allow, a finished page gets a
/// hidden name of the set. `Commit` records what it changes, keeps each old page under a hidden
/// name before its new one goes in (the last page first, the first page last), moves the pages of
/// an older, longer set aside too, and flushes the folders; only then are the kept pages removed.
/// Any failure, and SIGINT, SIGTERM or SIGHUP (see `PendingFiles`), puts every old page back.
///
///     PageSetFiles files("report.html", 3);
///     if (!files.Begin()) Report(files.GetFailedName() + ": " + files.GetError().message());
///     for (n = 1..3) { write(files.Open(n), ...); files.Finish(n); }
///     files.Commit();
class PageFlusher;

class PageSetFiles {
public:
    /// The set of `count` pages whose first page is `first`.
    PageSetFiles(std::string first, std::uint64_t count);
    /// Puts everything back that a commit had begun, and removes the pages not committed.
    ~PageSetFiles();
    PageSetFiles(const PageSetFiles&) = delete;
    PageSetFiles& operator=(const PageSetFiles&) = delete;

    /// Locks the set, finishes an interrupted run's leftovers and checks every page's name; false
    /// (see `GetError`) when a page cannot be written or replaced. What the leftovers were is
    /// then in `GetNotice`.
    [[nodiscard]] bool Begin();
    /// Makes the file of page `number` (the next one); its descriptor, or -1 (see `GetError`).
    [[nodiscard]] int Open(std::uint64_t number);
    /// Completes page `number`, whose bytes are all written: named when descriptors run short,
    /// and on disk (a large set's pages by the time `Commit` begins, flushed meanwhile on a thread
    /// of their own). False (see `GetError`) when that failed; a failed flush of a large set's
    /// page fails `Commit` instead.
    [[nodiscard]] bool Finish(std::uint64_t number);
    /// Waits until every page is on disk, puts every page in place, or, when that fails, none;
    /// then removes the old pages kept aside. False with the old set in place when the commit
    /// failed.
    [[nodiscard]] bool Commit();

    /// Why the last step failed; empty while all went well.
    [[nodiscard]] std::error_code GetError() const { return m_error; }
    /// The file that failed.
    [[nodiscard]] const std::string& GetFailedName() const { return m_failedName; }
    /// What `Begin` found and finished of an interrupted run; empty when nothing.
    [[nodiscard]] const std::string& GetNotice() const { return m_notice; }
    /// A kept old page that could not be removed after the commit, and why.
    [[nodiscard]] const std::string& GetLeftName() const { return m_leftName; }
    [[nodiscard]] std::error_code GetLeftError() const { return m_leftError; }
    /// A folder that could not be flushed after the set was in place, and why: the new set is in
    /// place, but a power loss may bring back the old one, or a part of it.
    [[nodiscard]] const std::string& GetUnflushedFolder() const { return m_flushFolder; }
    [[nodiscard]] std::error_code GetFlushError() const { return m_flushError; }

private:
    struct Page {
        std::string link;    // the file written where the page's name is a link to it; else empty
        int fd = -1;         // while unnamed
        bool named = false;  // waits under the set's hidden name for new pages
        bool existed = false;
        int mode = -1;  // the old page's permission bits, given to the new one
        PendingFiles::Entry* pending = nullptr;
    };

    std::string Target(std::uint64_t number) const;
    SetChange Change(std::uint64_t number) const;
    bool CheckPage(std::uint64_t number, Page& page);
    bool CheckReplaceable(const std::string& name, const struct stat& info);
    bool Fail(std::error_code error, std::string name);
    bool PutInPlace(std::uint64_t number, Page& page);
    bool MoveStaleAside();
    void Undo() noexcept;
    void RemoveKept();
    std::error_code FlushFolders();

    std::string m_first;
    std::uint64_t m_count;
    SetNames m_names;
    int m_lock = -1;
    std::size_t m_descriptorBudget = 0;
    std::size_t m_descriptorsHeld = 0;
    std::vector<Page> m_pages;
    // The flusher is the POSIX build's own; each build's file says how one goes.
    struct FlusherEnd {
        void operator()(PageFlusher* flusher) const noexcept;
    };
    std::unique_ptr<PageFlusher, FlusherEnd> m_flusher;  // flushes finished pages of a large set meanwhile
    std::vector<SetChange::Kind> m_kinds;                // what the commit does to each page, from the first
    std::vector<PendingFiles::Entry*> m_undo;            // how to take the commit back, latest last
    std::vector<std::string> m_folders;                  // every folder the commit changes
    bool m_committed = false;
    std::error_code m_error;
    std::string m_failedName;
    std::string m_notice;
    std::string m_leftName;
    std::error_code m_leftError;
    std::string m_flushFolder;
    std::error_code m_flushError;
};
