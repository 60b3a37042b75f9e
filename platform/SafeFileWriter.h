// SafeFileWriter: writes a file so that a failed or interrupted write never destroys the file that
// was there.
#pragma once

#include "PendingFiles.h"
#include "QuorvelExport.h"

#include <memory>
#include <string>
#include <string_view>
#include <system_error>

/// Writes `bytes` to the descriptor `fd` completely, going on after partial writes and signals.
[[nodiscard]] QUORVEL_API std::error_code WriteAll(int fd, std::string_view bytes);

/// A file written under a name, which replaces the old file only when it is complete and on disk.
///
/// A regular file (or a name not yet taken) is written to a new file without a name in the same
/// folder (`O_TMPFILE`), so that a process killed half-way leaves nothing behind. `Prepare`
/// flushes it to disk and links it in under a hidden name, `Commit` renames that over the name and
/// flushes the folder; until then, and after any failure, the old file is untouched. Where the
/// file system has no such files, a hidden named file takes its place; `RemovePendingFiles`
/// removes those from a signal handler. A replaced file's mode bits (without set-user-id and
/// set-group-id), owner and group (where this process may give them) and POSIX ACL go to the new
/// one; a new file gets 0666 less the umask. A symbolic link is followed and stays a link, but
/// not another user's link in a sticky folder that everyone may write (see `FollowLinks`). A
/// folder is refused.
///
/// Where no new file can be made in the folder (a writable file in a folder that is not), the
/// file is written in place, and untouched until `Commit`: the page goes to a file without a name
/// in `$TMPDIR` (or in memory where that takes no file), and `Commit` keeps the old content (in
/// memory, or in another such file when large) and copies the page over the file in one pass,
/// then flushes it. A failure during the copy, and SIGINT, SIGTERM or SIGHUP through
/// `RemovePendingFiles`, put the old content back. A SIGKILL or a loss of power during the copy
/// leaves the page's first part over the old content's rest: no program can close that window.
/// Only a file we may write but not read is written over without a copy of its old content.
/// A name that is not a regular file (a device, a pipe) is written in place as it is.
///
///     SafeFileWriter file("page.html");
///     if (!file.Write(bytes) || !file.Commit())
///         Report(file.GetError());  // page.html is as it was
class QUORVEL_API SafeFileWriter {
public:
    /// Opens `name`, resolved against the current directory; see `GetError`.
    explicit SafeFileWriter(std::string_view name);
    /// Abandons the write unless it was committed: the new file is removed, an old content
    /// written over in place is put back.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    /// Why opening, writing or committing failed; empty while all is well.
    [[nodiscard]] std::error_code GetError() const { return m_error; }
    /// The descriptor to write to, or -1 after a failure and after `Prepare`.
    [[nodiscard]] int GetDescriptor() const { return m_fd; }
    /// The folder the file goes to, after following symbolic links; for `SyncFolder`.
    [[nodiscard]] std::string_view GetFolder() const { return m_folder; }
    /// Writes all of `bytes`; false (and `GetError` says why) when they could not be written.
    bool Write(std::string_view bytes);
    /// Completes the file without putting it in place yet: it is flushed to disk, linked in under
    /// a hidden name beside the target, and its descriptor is released; `Commit` then only has to
    /// replace the old file with it. Lets a set of files be completed one after another before any
    /// of them replaces its old file. False (and `GetError` says why) when completing failed.
    [[nodiscard]] bool Prepare();
    /// Completes the file if `Prepare` has not, puts it in place of the old one and flushes the
    /// folder; false when that failed. When only the flush of the folder failed, the new file is
    /// in place but may not survive a crash of the machine.
    [[nodiscard]] bool Commit();
    /// True once `Commit` has put the new file in place, even when the flush of the folder then
    /// failed (and `GetError` says why): the name holds the new file, which a power loss may
    /// still take back.
    [[nodiscard]] bool IsCommitted() const { return m_committed; }
    /// Makes `Commit` leave the flush of the folder to the caller, who commits a set of files into
    /// one folder and then calls `SyncFolder` once.
    void DeferFolderSync() noexcept { m_syncFolder = false; }

    /// The name that writing `name` would finally write, after following symbolic links as the
    /// writer does; `error` says why a name could not be looked at, or names a link that is not
    /// followed: another user's link in a sticky folder that everyone may write (as /tmp is) is
    /// followed only when it belongs to this process's user or to the folder's owner, as Linux's
    /// `fs.protected_symlinks` has it, and never to a block or character device.
    [[nodiscard]] static std::string FollowLinks(std::string_view name, std::error_code& error);
    /// Flushes the entries of `folder` (its renames and new names) to disk.
    [[nodiscard]] static std::error_code SyncFolder(std::string_view folder);
    /// Removes every hidden file that a writer of this process has made and not yet put in place
    /// or removed, however many there are, and undoes every other operation registered with
    /// `PendingFiles`. Async-signal-safe: for a handler of SIGINT, SIGTERM or SIGHUP, which then
    /// ends the program.
    static void RemovePendingFiles() noexcept;

private:
    bool OpenUnnamed(bool exists);
    bool OpenNamed(bool exists);
    void OpenInPlace(bool regular);
    bool CopyPageOver();
    bool Link();
    bool Remember(const std::string& name);
    void Forget() noexcept;
    bool Fail(std::error_code error);
    void Abandon() noexcept;

    std::string m_target;                      // the name after following symbolic links
    std::string m_folder;                      // the folder of `m_target`
    std::string m_temporary;                   // the hidden name, while the file has one that is not in place
    PendingFiles::Entry* m_pending = nullptr;  // where `RemovePendingFiles` finds `m_temporary`
    int m_fd = -1;
    int m_mode = -1;            // the old file's mode bits, given to the new one
    unsigned long m_owner = 0;  // the old file's owner and group, kept where they may be
    unsigned long m_group = 0;
    bool m_unnamed = false;
    bool m_inPlace = false;
    bool m_regular = false;    // written in place and a regular file: the page goes to a scratch file first
    bool m_readable = false;   // such a file's old content can be read, and so be kept
    int m_inPlaceTarget = -1;  // the file written in place, untouched until `Commit`
    int m_scratch = -1;        // the complete page waiting for `Commit` to copy it over the file
    bool m_prepared = false;
    bool m_committed = false;
    bool m_syncFolder = true;
    std::error_code m_error;
};
