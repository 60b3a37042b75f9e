// ExitStatus: what quorvel-page's exit status tells its caller.
#pragma once

/// The exit statuses of quorvel-page.
enum ExitStatus : int {
    kExitSuccess = 0,      ///< the page was written (and handed to the desktop, when asked)
    kExitWriteFailed = 1,  ///< the page could not be written, or --open could not start the opener
    kExitUsageError = 2,   ///< bad options, bad input or a page too large: nothing was written
};
