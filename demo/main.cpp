// quorvel-demo's entry point: the class library's start-up around the application object.
#include "AfxWinMain.h"
#include "InstalledPrograms.h"
#include "NoDisplayAdvice.h"
#include "PendingFileSignals.h"

#include <string>

int main(int argc, char* argv[])
{
    RemovePendingFilesOnSignals();
    const std::string advice = NoDisplayAdvice(argc > 0 && argv[0] ? argv[0] : "",
        IsProgramInstalled("xvfb-run") ? std::string() : PackageInstallCommand("xvfb"));
    return AfxWinMain(argc, argv, advice);
}
