// Must not compile: a format that is not a constant, such as a caller's text.
#include "CString.h"

#include <string>

int main(int argc, char** argv)
{
    CString text;
    const std::string callerText = argc > 1 ? argv[1] : "%s";
    text.Format(callerText, "x");
}
