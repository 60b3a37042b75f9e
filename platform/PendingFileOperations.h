// PendingFileOperations: the two file operations with which an interrupted write is undone.
#pragma once

/// Renames the file `from` to `to`, replacing a file there; 0, or -1 with errno set.
/// Async-signal-safe.
int RenameReplacing(const char* from, const char* to) noexcept;
/// Removes the file `path`; 0, or -1 with errno set (ENOENT when there was none).
/// Async-signal-safe.
int RemoveFileNamed(const char* path) noexcept;
