// InPlaceCopy: a file that cannot be replaced by a new one, written over with a complete new
// content in one pass that a failure or a signal undoes.
#pragma once

#include <memory>
#include <string>
#include <system_error>

#include <sys/types.h>

/// A file without a name for a content on its way: in `$TMPDIR` (or /tmp), or in memory where
/// that folder takes no files. Gone however the program ends. -1 with errno set when none can be
/// made.
[[nodiscard]] int OpenScratchFile();

/// The content a file had before it is written over: up to 1 MiB in memory, more in a scratch
/// file.
class KeptContent {
public:
    KeptContent() = default;
    ~KeptContent();
    KeptContent(const KeptContent&) = delete;
    KeptContent& operator=(const KeptContent&) = delete;

    /// Keeps the content of `fd`; false (and `error` says why) when it could not be read or kept.
    bool Keep(int fd, std::error_code& error);
    /// Makes `fd` hold the kept content again, on disk. Async-signal-safe.
    std::error_code PutBack(int fd) const noexcept;

private:
    std::string m_bytes;
    int m_copy = -1;
    off_t m_size = 0;
};

/// Copies the complete content of `from` over `target` from its start, cuts `target` to that
/// length and flushes it to disk. Until the flush is done, a signal whose handler calls
/// `PutBackInterruptedCopy` (as `SafeFileWriter::RemovePendingFiles` does) writes `old` back
/// before the program ends, and a failure writes it back here; `old` is null for a file that
/// could not be read, whose old content is then lost as a plain write would lose it. The window
/// that no program can close is a SIGKILL or a loss of power during the copy: the file then holds
/// the new content's first part over the old one's rest.
[[nodiscard]] std::error_code CopyOver(int from, int target, const KeptContent* old);

/// Writes the old content back over a file that `CopyOver` is writing at this moment, on any
/// thread, and waits for the copy to stop first where it runs on another. Async-signal-safe: for a
/// handler of SIGINT, SIGTERM or SIGHUP, which then ends the program.
void PutBackInterruptedCopy() noexcept;
