/*
 * Turns the outcome of a commit into messages and an exit status. CompletePages commits once, then
 * checks the set's recorded state and returns at the first failure that applies, so a call reports
 * at most one. The large-page hint and the desktop opening come after those checks, once the pages
 * are in place.
 */
#include "PageOutput.h"

#include "Diagnostics.h"
#include "ExitStatus.h"
#include "ShellOpen.h"
#include "Utf8Path.h"

#include <filesystem>
#include <string>

namespace {

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

// The limit itself gives no hint: 50000 rows stay silent, 50001 on one classic page are reported.
// The exit status is unaffected.
void HintAtLargePage(const PageSet& pages, const std::string& output)
{
    // A modern page shows a window of its rows and opens at once whatever its size.
    if (pages.IsPaged() || pages.GetStyle() == PageStyle::Modern || pages.GetDataRows() <= kRowsABrowserOpensQuickly)
        return;
    const std::string page = output == "-" ? std::string("The page") : Quoted(output);
    Report(page + " has " + std::to_string(pages.GetDataRows())
        + " rows: a browser takes minutes to open it; --rows-per-page 10000 splits it into pages that open at "
          "once, and --style modern makes one page that opens at once");
}

}  // namespace

int CompletePages(PageSet& pages, bool open, ProgressLine& progress)
{
    const std::string& output = pages.GetOutput();
    const bool committed = pages.Commit();
    progress.Clear();
    // Must come before the general failure below: here the single page is already in place, so
    // "Could not write" would be untrue.
    if (!committed && pages.IsWrittenButNotFlushed()) {
        Report(Quoted(pages.GetFailedName()) + " was written, but the folder could not be flushed: "
            + pages.GetError().message() + "; after a power loss the old page may come back");
        return kExitWriteFailed;
    }
    if (!committed) {
        Report("Could not write " + Quoted(pages.GetFailedName()) + ": " + pages.GetError().message());
        return kExitWriteFailed;
    }
    // A paged set gets here with Commit true: PageSet::Commit only records a failed folder flush
    // or a leftover old page, so this check and the next alone turn them into a failing status.
    if (!pages.GetUnflushedFolder().empty()) {
        Report("The pages were written, but the folder " + Quoted(pages.GetUnflushedFolder())
            + " could not be flushed: " + pages.GetFlushError().message()
            + "; after a power loss the old pages may come back");
        return kExitWriteFailed;
    }
    if (!pages.GetStalePageLeft().empty()) {
        Report("The pages were written, but an old page kept aside as " + Quoted(pages.GetStalePageLeft())
            + " could not be removed: " + pages.GetStalePageError().message()
            + "; the next run into the set removes it");
        return kExitWriteFailed;
    }
    HintAtLargePage(pages, output);

    if (open) {
        if (const std::error_code error = ShellOpen(output)) {
            // With an error_code, absolute yields an empty path on failure instead of throwing, so
            // the report still goes out.
            std::error_code ignored;
            Report("The page was written to "
                + Quoted(Utf8FromPath(std::filesystem::absolute(PathFromUtf8(output), ignored)))
                + " but could not be opened: " + ShellOpenFailureText(error));
            return kExitWriteFailed;
        }
    }
    return kExitSuccess;
}
