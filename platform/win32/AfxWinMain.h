// AfxWinMain: the class library's start-up, called from the program's entry point.
#pragma once

#include "WindowsTypes.h"

/// Starts the program around the application object (`AfxGetApp`): names the application after
/// the program when it has no name, readies the common controls, calls `InitInstance`, and when
/// that gives FALSE runs no message loop and ends with `ExitInstance`'s code; otherwise `Run`
/// gives the code. Without an application object it gives 1. The layer's `WinMain` calls it.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
