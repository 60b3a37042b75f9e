// quorvel-demo's entry point: the class library's start-up around the application object.
#include "AfxWinMain.h"
#include "InstalledPrograms.h"
#include "NoDisplayAdvice.h"
#include "PendingFileSignals.h"

#include <csignal>
#include <string>

int main(int argc, char* argv[])
{
    // A file size limit makes a write fail with EFBIG and a message, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    RemovePendingFilesOnSignals();
    const std::string advice = NoDisplayAdvice(argc > 0 && argv[0] ? argv[0] : "",
        IsProgramInstalled("xvfb-run") ? std::string() : PackageInstallCommand("xvfb"));
    return AfxWinMain(argc, argv, advice);
}
