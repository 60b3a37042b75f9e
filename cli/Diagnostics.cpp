#include "Diagnostics.h"

#include "SafeFileWriter.h"

#include <string>

void Report(std::string_view text)
{
    std::string line;
    line.reserve(kProgramName.size() + text.size() + 3);
    line.append(kProgramName).append(": ").append(text).push_back('\n');
    // One write, so that the line is not torn by other output to the same terminal. If standard
    // error itself fails there is nowhere left to say so.
    static_cast<void>(WriteAll(2, line));
}
