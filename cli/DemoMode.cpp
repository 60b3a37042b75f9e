#include "DemoMode.h"

#include "DemoPage.h"
#include "PageOutput.h"
#include "PageSet.h"
#include "ProgressLine.h"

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

    pages.SetStyle(options.style);
    ProgressLine progress;
    if (table.rows > kManyRows)
        progress.Show("writing " + (pages.GetOutput() == "-" ? std::string("to standard output") : pages.GetOutput())
            + ": " + std::to_string(table.rows) + " rows");
    AddDemoTable(pages, table);
    return CompletePages(pages, options.open, progress);
}
