// DemoMode: quorvel-page without --csv, the demo's "Create Html" button on the command line.
#pragma once

#include "PageOptions.h"
#include "Quorvel.h"

/// Runs the demo's create-page command for the field texts in `options`, with the --output name
/// standing in for the Save As dialog's answer. Returns the exit status (see ExitStatus.h);
/// every failure has been reported on standard error.
[[nodiscard]] int RunDemoMode(const PageOptions& options, const Quorvel::Clock& clock);
