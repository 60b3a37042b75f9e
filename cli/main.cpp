// quorvel-page: writes the demo's table page, or a page from a CSV file, from the command line.
#include "PendingFileSignals.h"
#include "QuorvelPage.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A file size limit must fail the write, which is then reported, not kill the program with
    // its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    RemovePendingFilesOnSignals();
    return RunQuorvelPage(argc, argv);
}
