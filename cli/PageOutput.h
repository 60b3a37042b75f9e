// PageOutput: how every run of quorvel-page ends: its pages put in place, told about, opened.
#pragma once

#include "PageSet.h"
#include "ProgressLine.h"

#include <cstdint>

/// Above this many data rows, a single page takes a browser minutes to open.
inline constexpr std::uint64_t kRowsABrowserOpensQuickly = 50000;

/// Commits `pages`, clears `progress`, and reports a failure; on success gives the hint for a
/// large single page and, with `open`, hands the first page to the desktop. Returns the exit
/// status (ExitStatus.h).
[[nodiscard]] int CompletePages(PageSet& pages, bool open, ProgressLine& progress);
