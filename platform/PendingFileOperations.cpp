/*
 * Each operation is one bare system call, leaving errno for `PendingFiles::Undo` to read.
 */
#include "PendingFileOperations.h"

#include <cstdio>

#include <unistd.h>

int RenameReplacing(const char* from, const char* to) noexcept
{
    return ::rename(from, to);
}

int RemoveFileNamed(const char* path) noexcept
{
    return ::unlink(path);
}
