// DemoMode: quorvel-page without --csv, the demo's "Create Html" button on the command line.
#pragma once

#include "PageOptions.h"
#include "Quorvel.h"

/// Makes the page of the demo's "Create Html" button for the field texts in `options`, byte for
/// byte, streamed to the --output name (one page, or a set with --rows-per-page). Returns the
/// exit status (see ExitStatus.h); every failure has been reported on standard error.
[[nodiscard]] int RunDemoMode(const PageOptions& options, const Quorvel::Clock& clock);
