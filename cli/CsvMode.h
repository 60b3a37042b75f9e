// CsvMode: quorvel-page --csv, a page made from comma-separated values.
#pragma once

#include "PageOptions.h"
#include "Quorvel.h"

/// Reads the CSV input that `options` names and streams its page (or, with --rows-per-page, its
/// set of pages, after a first reading that counts the rows) into temporary files that are put
/// in place only at the end, so that bad input writes nothing. Returns the exit status (see
/// ExitStatus.h); every failure has been reported on standard error.
[[nodiscard]] int RunCsvMode(const PageOptions& options, const Quorvel::Clock& clock);
