#include "DemoMode.h"

#include "DemoPage.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "FreeSpace.h"
#include "PageOutput.h"
#include "PageSet.h"
#include "ProgressLine.h"
#include "Utf8Path.h"

#include <filesystem>
#include <string>

namespace {

constexpr int kManyRows = 200000;

// The bytes of the page, or of all pages of the set, at the least: the page of one row, and every
// further row as long as the first, with the digits its number has beyond the first's.
std::uint64_t LeastPageBytes(const PageTexts& texts, const DemoTable& table)
{
    const auto size = [&](int rows) {
        Quorvel page(texts.title, texts.author, texts.caption, texts.banner, texts.link, texts.linkText,
            texts.background, texts.textColor);
        AddDemoTable(page, DemoTable{table.columns, rows});
        return static_cast<std::uint64_t>(page.GetDocument().View().size() + page.GetFooter().View().size());
    };
    const std::uint64_t one = size(1);
    const std::uint64_t row = size(2) - one;
    const auto rows = static_cast<std::uint64_t>(table.rows);
    std::uint64_t bytes = one + (rows - 1) * row;
    // Rows 10 to 99 have one digit more in every cell, rows 100 to 999 two more, and so on.
    for (std::uint64_t from = 10; from <= rows; from *= 10)
        bytes += (rows - from + 1) * static_cast<std::uint64_t>(table.columns);
    return bytes;
}

}  // namespace

int RunDemoMode(const PageOptions& options, const Quorvel::Clock& clock)
{
    const DemoTable table = SettleDemoTable(CString(options.columns), CString(options.rows));
    const auto text = [](std::string_view fixed) { return CString(fixed); };
    PageTexts texts{text(demo_page::kTitle), text(demo_page::kAuthor), text(demo_page::kCaption),
        options.scrollText ? text(demo_page::kBannerText) : CString(), text(demo_page::kLink),
        text(demo_page::kLinkText), text(demo_page::kBkColor), text(demo_page::kTextColor)};
    const std::string output = options.output.value_or("TestTableFile.html");
    // A page that cannot fit is refused before it fills the file system.
    std::error_code unusable;
    const std::optional<std::uint64_t> free = FreeBytesFor(output, unusable);
    if (unusable) {
        Report("Could not write \"" + output + "\": " + unusable.message());
        return kExitWriteFailed;
    }
    if (free) {
        const std::uint64_t needed = LeastPageBytes(texts, table);
        if (needed > *free) {
            Report("Could not write \"" + output + "\": the page" + (options.rowsPerPage != 0 ? "s take" : " takes")
                + " at least " + std::to_string(needed) + " bytes (" + ReadableSize(needed)
                + "), and its file system has " + std::to_string(*free) + " bytes (" + ReadableSize(*free) + ") free");
            return kExitWriteFailed;
        }
    }
    PageSet pages(output, std::move(texts), clock(), options.rowsPerPage, static_cast<std::uint64_t>(table.rows));

    pages.SetStyle(options.style);
    ProgressLine progress;
    if (table.rows > kManyRows)
        progress.Show("writing " + (pages.GetOutput() == "-" ? std::string("to standard output") : pages.GetOutput())
            + ": " + std::to_string(table.rows) + " rows");
    // A modern page takes its rows fastest as lines.
    if (options.style == PageStyle::Modern && !pages.IsPaged())
        AddDemoTableAsLines(pages, table);
    else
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
