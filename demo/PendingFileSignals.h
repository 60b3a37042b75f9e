// PendingFileSignals: the tools' answer to SIGINT, SIGTERM and SIGHUP (on Windows, to Ctrl+C and
// the console closing) while a page is written.
#pragma once

/// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the hidden files of unfinished
/// writes (`SafeFileWriter::RemovePendingFiles`) and then end the program by the same signal, so
/// that its status is the usual one (130, 143, 129). A signal that was ignored when the program
/// started (as `nohup` leaves SIGHUP) stays ignored. SIGXFSZ is ignored, so that a file size limit
/// fails the write, which is then reported. On Windows the same holds for the console's control
/// events (Ctrl+C, Ctrl+Break, closing the console), which then end the program as they would
/// have. Call it once, early in `main`:
///
///     int main(int argc, char** argv)
///     {
///         RemovePendingFilesOnSignals();
///         return Run(argc, argv);
///     }
void RemovePendingFilesOnSignals();
