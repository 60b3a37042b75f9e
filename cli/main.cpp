// quorvel-page: writes the demo's table page, or a page from a CSV file, from the command line.
#include "PendingFileSignals.h"
#include "QuorvelPage.h"

int main(int argc, char** argv)
{
    RemovePendingFilesOnSignals();
    return RunQuorvelPage(argc, argv);
}
