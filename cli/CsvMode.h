// CsvMode: quorvel-page --csv, a page made from comma-separated values.
#pragma once

#include "PageOptions.h"
#include "Quorvel.h"

/// Reads the CSV input that `options` names, builds the whole page in memory and only then
/// writes it, so that bad input writes nothing. Returns the exit status (see ExitStatus.h);
/// every failure has been reported on standard error.
[[nodiscard]] int RunCsvMode(const PageOptions& options, const Quorvel::Clock& clock);
