#include "DemoMode.h"

#include "DemoPage.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "PageOutput.h"
#include "PageSet.h"
#include "ProgressLine.h"
#include "Utf8Path.h"

#include <filesystem>
#include <string>

namespace {

constexpr int kManyRows = 200000;

}  // namespace

int RunDemoMode(const PageOptions& options, const Quorvel::Clock& clock)
{
    const DemoTable table = SettleDemoTable(CString(options.columns), CString(options.rows));
    const auto text = [](std::string_view fixed) { return CString(fixed); };
    PageTexts texts{text(demo_page::kTitle), text(demo_page::kAuthor), text(demo_page::kCaption),
        options.scrollText ? text(demo_page::kBannerText) : CString(), text(demo_page::kLink),
        text(demo_page::kLinkText), text(demo_page::kBkColor), text(demo_page::kTextColor)};
    PageSet pages(options.output.value_or("TestTableFile.html"), std::move(texts), clock(), options.rowsPerPage,
        static_cast<std::uint64_t>(table.rows));

    ProgressLine progress;
    if (table.rows > kManyRows)
        progress.Show("writing " + (pages.GetOutput() == "-" ? std::string("to standard output") : pages.GetOutput())
            + ": " + std::to_string(table.rows) + " rows");
    AddDemoTable(pages, table);
    const int status = CompletePages(pages, options.open, progress);
    // Run bare, the program would otherwise leave a file behind without a word.
    if (status == kExitSuccess && options.noArguments) {
        std::error_code ignored;
        Report("Wrote the demo page to \""
            + Utf8FromPath(std::filesystem::absolute(PathFromUtf8(pages.GetOutput()), ignored))
            + "\"; quorvel-page --help tells how to make a page from a CSV file");
    }
    return status;
}
