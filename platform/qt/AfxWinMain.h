// AfxWinMain: the class library's start-up, called from the program's entry point.
#pragma once

#include <string_view>

/// Starts the program around the application object (`AfxGetApp`): makes the Qt application
/// from the program's name alone, so that nothing on the command line changes anything, calls
/// `InitInstance`, and when that gives FALSE runs no event loop and ends with `ExitInstance`'s
/// code; otherwise `Run` gives the code.
///
/// Without a display it starts nothing: it prints, on standard error, one line that says so,
/// followed by `noDisplayAdvice`, and gives 1. Without an application object it gives 1 too.
int AfxWinMain(int argc, char* argv[], std::string_view noDisplayAdvice = {});
