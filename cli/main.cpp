// quorvel-page: writes the demo's table page, or a page from a CSV file, from the command line.
#include "PendingFileSignals.h"
#include "QuorvelPage.h"
#include "ToolFiles.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    RemovePendingFilesOnSignals();
    UseBinaryStandardStreams();
    std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return RunQuorvelPage(static_cast<int>(arguments.size()), pointers.data());
}
