// The program's entry point for the Windows subsystem: the class library's start-up. Linked into
// the program itself, since the C runtime looks for it there.
#include "AfxWinMain.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    return AfxWinMain(instance, previous, commandLine, showCommand);
}
