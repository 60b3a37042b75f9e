// quorvel-page: writes the demo's table page, or a page from a CSV file, from the command line.
#include "QuorvelPage.h"

int main(int argc, char** argv)
{
    return RunQuorvelPage(argc, argv);
}
