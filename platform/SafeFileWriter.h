// SafeFileWriter: writes a file so that a failed write never destroys the file that was there.
#pragma once

#include "QuorvelExport.h"

#include <string>
#include <string_view>
#include <system_error>

/// Writes `bytes` to the descriptor `fd` completely, going on after partial writes and signals.
[[nodiscard]] QUORVEL_API std::error_code WriteAll(int fd, std::string_view bytes);

/// A file written under a name, which replaces the old file only when it is complete.
///
/// A regular file (or a name not yet taken) is written to a new temporary file in the same
/// folder, which `Commit` renames over the name; until then, and after any failure, the old
/// file is untouched. An existing file keeps its permission bits, a new one gets 0666 less the
/// umask. A symbolic link is followed and stays a link. A name that is not a regular file (a
/// device, a pipe), or a file in a folder where no temporary file can be made, is written in
/// place. A folder is refused.
class QUORVEL_API SafeFileWriter {
public:
    /// Opens `name`, resolved against the current directory; see `GetError`.
    explicit SafeFileWriter(std::string_view name);
    /// Abandons the write unless it was committed: the temporary file is removed.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    /// Why opening, writing or committing failed; empty while all is well.
    [[nodiscard]] std::error_code GetError() const { return m_error; }
    /// The descriptor to write to, or -1 after a failure.
    [[nodiscard]] int GetDescriptor() const { return m_fd; }
    /// Writes all of `bytes`; false (and `GetError` says why) when they could not be written.
    bool Write(std::string_view bytes);
    /// Completes the file without putting it in place yet: it is closed and its descriptor is
    /// gone, and `Commit` then only has to replace the old file with it. Lets a set of files be
    /// completed one after another, each with its descriptor released, before any of them
    /// replaces its old file. False (and `GetError` says why) when completing failed.
    [[nodiscard]] bool Prepare();
    /// Completes the file if `Prepare` has not, and puts it in place of the old one; false when
    /// that failed.
    [[nodiscard]] bool Commit();

private:
    void OpenInPlace(int flags);
    bool OpenTemporary(int existingMode, bool exists);
    void Abandon() noexcept;

    std::string m_target;     // the name after following symbolic links
    std::string m_temporary;  // empty when written in place
    int m_fd = -1;
    bool m_prepared = false;
    std::error_code m_error;
};
