#include "PendingFileSignals.h"

#include "SafeFileWriter.h"

#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemovePendingFilesAndEnd(int signal)
{
    const int savedErrno = errno;
    SafeFileWriter::RemovePendingFiles();
    // The handler was reset to the default action on entry: raised again, the signal ends the
    // program as soon as this handler returns and unblocks it.
    std::raise(signal);
    errno = savedErrno;
}

}  // namespace

void RemovePendingFilesOnSignals()
{
    // A file size limit must fail the write, which is then reported, not kill the program with
    // its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action { };
    action.sa_handler = RemovePendingFilesAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);  // one removal at a time, whatever arrives meanwhile
    action.sa_flags = SA_RESETHAND;
    for (const int signal : kSignals) {
        struct sigaction previous { };
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}
