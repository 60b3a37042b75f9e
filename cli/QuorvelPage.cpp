/*
 * Picks the clock and the mode for one run: options are parsed first, and a status from that step
 * ends the run before the environment is read or a mode starts.
 */
#include "QuorvelPage.h"

#include "CsvMode.h"
#include "DemoMode.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "PageOptions.h"
#include "SourceDateEpoch.h"

#include <cstdlib>
#include <string>

int RunQuorvelPage(int argc, const char* const* argv)
{
    PageOptions options;
    if (const std::optional<int> done = ParsePageOptions(argc, argv, options))
        return *done;

    Quorvel::Clock clock = &COleDateTime::GetCurrentTime;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        const std::optional<COleDateTime> moment = ParseSourceDateEpoch(epoch);
        if (!moment) {
            Report("SOURCE_DATE_EPOCH must be whole seconds since 1970 in decimal digits, not \"" + std::string(epoch)
                + "\"");
            return kExitUsageError;
        }
        // Captures the moment by value, so the clock gives the same time however often it is read.
        clock = [fixed = *moment] { return fixed; };
    }
    return options.csv ? RunCsvMode(options, clock) : RunDemoMode(options, clock);
}
