// RemovePendingFilesOnSignals on Windows: Ctrl+C, Ctrl+Break, closing the console window, logging
// off and shutting down reach a console program as control events, on a thread of their own.
#include "PendingFileSignals.h"

#include "SafeFileWriter.h"

#include <windows.h>

namespace {

BOOL WINAPI RemovePendingFilesAndEnd(DWORD /*event*/)
{
    SafeFileWriter::RemovePendingFiles();
    // Not handled: the next handler, the system's own, ends the program with its usual status.
    return FALSE;
}

}  // namespace

void RemovePendingFilesOnSignals()
{
    SetConsoleCtrlHandler(RemovePendingFilesAndEnd, TRUE);
}
