/*
 * Runs the command that builds a demo table page, saves it under a name the user picks and opens
 * it. `RunCreatePage` takes the steps in order and goes through the host for the dialog, the
 * memory figure, the clock, the writing and the shell. `DemoPageSize` works out the page's length
 * from the templates beforehand, and that one number serves the memory check, the reservation and
 * the message about a page that is too large. Each early end has its own outcome, except that
 * running out of memory while building counts as too large as well.
 */
#include "CreatePageCommand.h"

#include "DemoPage.h"
#include "PageTemplates.h"
#include "Quorvel.h"
#include "ShellOpen.h"
#include "SystemMemory.h"
#include "Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace {

namespace tpl = page_templates;

using demo_page::kAuthor;
using demo_page::kBannerText;
using demo_page::kBkColor;
using demo_page::kCaption;
using demo_page::kColumnTitles;
using demo_page::kLink;
using demo_page::kLinkText;
using demo_page::kRowPrefix;
using demo_page::kTextColor;
using demo_page::kTitle;

// The length that the size calculation allows for the time text; a text of another length would
// make the computed size wrong.
constexpr std::uint64_t kTimeLength = 19;

// Save As: OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT | OFN_EXPLORER | OFN_LONGNAMES | OFN_ENABLESIZING.
constexpr std::uint32_t kSaveAsFlags = 0x00A82002;

// A cell template as the generator cuts it from the row template: from `open` through `close`.
constexpr std::string_view CellTemplate(std::string_view open, std::string_view close)
{
    // Both searches cover the whole row template, so the first `close` in it must come after
    // `open`. With `open` at 10 and a five-character `close` at 40, the cell is 40 + 5 - 10 = 35
    // characters. An `open` that is not found makes `substr` throw, which stops the build where
    // the result must be a constant.
    const std::size_t start = tpl::kRow.find(open);
    return tpl::kRow.substr(start, tpl::kRow.find(close) + close.size() - start);
}

// The length of `text` after `placeholder` in it has been filled with `value`.
constexpr std::uint64_t Filled(std::string_view text, std::string_view placeholder, std::string_view value)
{
    // Counts on `placeholder` standing in `text` exactly once; neither is searched.
    return text.size() - placeholder.size() + value.size();
}

// The number of digits in all the numbers 1 to `last`.
std::uint64_t DigitsUpTo(int last)
{
    std::uint64_t total = 0;
    std::uint64_t digits = 1;
    // Each pass takes the numbers of one length, from `low` to `low * 10 - 1` or `last`. For 12
    // that is 9 numbers of one digit and 3 of two, 9 + 6 = 15; for 0 no pass runs. `last` must not
    // be negative, as the cast would make it huge.
    for (std::uint64_t low = 1; low <= static_cast<std::uint64_t>(last); low *= 10, ++digits)
        total += (std::min<std::uint64_t>(static_cast<std::uint64_t>(last), low * 10 - 1) - low + 1) * digits;
    return total;
}

// Says what to do too: the command-line tool writes the same table in little memory, as pages.
CString TooLargeMessage(std::uint64_t size, const DemoTable& table, bool banner)
{
    std::string command = "quorvel-page";
    // Leaving the option out at 5 relies on the tool making 5 columns when it is not given.
    if (table.columns != 5)
        command += " --columns " + std::to_string(table.columns);
    command += " --rows " + std::to_string(table.rows) + (banner ? " --scroll-text" : "") + " --rows-per-page 10000";
    CString text;
    text.Format("The page is too large for this machine: it needs %s of memory. Ask for fewer rows, or make it with "
                "\"%s\", which writes it as pages of 10000 rows in little memory.",
        ByteSizeText(size), command);
    return text;
}

// Builds the demo page in memory: the rows are appended into room reserved for the whole page,
// footer included, so the document is never copied while it grows.
void BuildPage(Quorvel& page, const DemoTable& table, std::uint64_t size)
{
    page.Preallocate(static_cast<std::size_t>(size));
    AddDemoTable(page, table);
}

CString AbsoluteName(const CString& fileName)
{
    // The error needs no look of its own: on failure the call returns an empty path, and the name
    // is then shown as it was given.
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(fileName.View()), ignored);
    return absolute.empty() ? fileName : CString(Utf8FromPath(absolute));
}

}  // namespace

PageWrite CreatePageHost::WritePage(Quorvel& page, const CString& fileName)
{
    if (page.WriteToFile(fileName))
        return {{}, true};
    // Both parts are needed: an error with the page in place is only a warning to `RunCreatePage`,
    // while one without it ends the command.
    return {page.GetLastWriteError(), page.IsLastPageInPlace()};
}

std::uint64_t CreatePageHost::AvailableMemory()
{
    // The leading `::` picks the free function; without it the method would call itself without
    // end.
    return ::AvailableMemory();
}

// Adds up lengths instead of building the page: each placeholder's size is taken off and its
// value's size put on. This must follow any change to what the page is built from, or the memory
// check and the reservation go wrong.
std::uint64_t DemoPageSize(int columns, int rows, bool banner)
{
    static constexpr std::string_view headlineCell = CellTemplate("<th valign", "</th>");
    static constexpr std::string_view contentCell = CellTemplate("<td valign", "</td>");
    const std::uint64_t marquee = banner ? Filled(tpl::kBanner, tpl::kScrollText, kBannerText) : 0;
    const std::uint64_t head = tpl::kHead.size() - tpl::kTitle.size() + kTitle.size() - tpl::kAuthor.size()
        + kAuthor.size() - tpl::kBkColor.size() + kBkColor.size() - tpl::kTextColor.size() + kTextColor.size()
        - tpl::kCaption.size() + kCaption.size() - tpl::kMarquee.size() + marquee + tpl::kHeadEnd.size();

    const std::uint64_t rowFrame = tpl::kRowOpening.size() + tpl::kRowClosing.size();
    std::uint64_t headerRow = rowFrame;
    // Each column takes its own title, so `columns` must not exceed the number of titles.
    for (int column = 0; column < columns; ++column)
        headerRow += Filled(headlineCell, tpl::kHeadline, kColumnTitles[static_cast<std::size_t>(column)])
            + tpl::kAfterCell.size();

    const auto count = static_cast<std::uint64_t>(columns);
    const std::uint64_t dataRowWithoutNumbers
        = rowFrame + count * (Filled(contentCell, tpl::kCellContent, kRowPrefix) + tpl::kAfterCell.size());
    // The row number stands in every cell, so its digits count once per column: 12 rows of 2
    // columns add 2 * 15 = 30 characters to the fixed part.
    const std::uint64_t dataRows = static_cast<std::uint64_t>(rows) * dataRowWithoutNumbers + count * DigitsUpTo(rows);

    // The credit line's one "%s" takes the time text.
    const std::uint64_t creditLine = std::string_view(tpl::kCreditLineFormat).size() - 2 + kTimeLength;
    const std::uint64_t footer = Filled(tpl::kFooter, tpl::kLink, kLink) - tpl::kLinkText.size() + kLinkText.size()
        - tpl::kTime.size() + creditLine;
    return head + headerRow + dataRows + footer;
}

CreatePageOutcome RunCreatePage(const CString& columnText, const CString& rowText, CreatePageHost& host)
{
    if (columnText.IsEmpty() || rowText.IsEmpty())
        return CreatePageOutcome::EmptyField;
    // Settled once, before the dialog, so that the size, the messages and the page all speak of
    // the same table.
    const DemoTable table = SettleDemoTable(columnText, rowText);

    SaveAsRequest request;
    request.title = "Save HTML file as...";
    request.defaultName = "TestTableFile";
    request.defaultExtension = "html";
    request.filter = "HTML Files (*.html)|*.html|";
    request.flags = kSaveAsFlags;
    const SaveAsAnswer answer = host.RunSaveAs(request);
    if (!answer.confirmed)
        return CreatePageOutcome::Cancelled;
    const CString& fileName = answer.fileName;
    // Read once and kept: the size is right only if the page is built with the same choice.
    const bool banner = host.IsScrollTextChecked();

    // Past the memory there is, building would fail halfway or get the program killed.
    const std::uint64_t size = DemoPageSize(table.columns, table.rows, banner);
    if (size > host.AvailableMemory()) {
        host.ShowMessage(TooLargeMessage(size, table, banner));
        return CreatePageOutcome::TooLarge;
    }
    try {
        // The clock function holds the host by reference, which is sound because the page ends
        // with this block and the host outlives it.
        Quorvel page(CString(kTitle), CString(kAuthor), CString(kCaption), banner ? CString(kBannerText) : CString(),
            CString(kLink), CString(kLinkText), CString(kBkColor), CString(kTextColor), [&host] { return host.Now(); });
        BuildPage(page, table, size);
        const PageWrite write = host.WritePage(page, fileName);
        // Only a page that did not get into place ends the command here; one that did is reported
        // below and still opened.
        if (write.error && !write.inPlace) {
            CString message;
            message.Format("Could not write \"%s\": %s", AbsoluteName(fileName), write.error.message());
            host.ShowMessage(message);
            // The shell would show whatever older file has the name as if it were the new page.
            return CreatePageOutcome::WriteFailed;
        }
        if (write.error) {
            CString message;
            message.Format("\"%s\" was written, but the folder could not be flushed: %s; after a power loss the old "
                           "page may come back",
                AbsoluteName(fileName), write.error.message());
            host.ShowMessage(message);
        }
    } catch (const std::bad_alloc&) {
        // Memory can run out even though the check passed, since the figure was only a reading at
        // that moment; the user gets the same advice.
        host.ShowMessage(TooLargeMessage(size, table, banner));
        return CreatePageOutcome::TooLarge;
    }

    // The page object is gone by now, so its memory is free before another program starts. A
    // failure here leaves the written file where it is.
    if (const std::error_code error = host.OpenInShell(fileName)) {
        CString message;
        message.Format("The page was written to \"%s\" but could not be opened: %s", AbsoluteName(fileName),
            ShellOpenFailureText(error));
        host.ShowMessage(message);
        return CreatePageOutcome::OpenFailed;
    }
    return CreatePageOutcome::Opened;
}
