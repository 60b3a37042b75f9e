// PageSet: quorvel-page's output, one page or a numbered set of pages, streamed and put in place together.
#pragma once

#include "COleDateTime.h"
#include "CString.h"
#include "PageStyle.h"
#include "QuorvelWriter.h"
#include "TableRows.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class PageSetFiles;
class SafeFileWriter;

/// The texts of every page, as the writer takes them (escaped already where the mode wants it).
struct PageTexts {
    CString title;
    CString author;
    CString caption;
    CString banner;
    CString link;
    CString linkText;
    CString background;
    CString textColor;
};

/// Writes the table as it comes, through the streaming writer, in bounded memory.
///
/// Unpaged, it is one page: to the file `output`, written safely, or to standard output for "-".
/// Paged, every `rowsPerPage` data rows make a page of their own (see `PageFileName`), each with
/// the same head, banner, caption and header row. The caption then says "page K of N" and links
/// to the previous and the next page, and the footer's link leads to the next page; only the last
/// page keeps the given link. A paged set's files are `PageSetFiles`: every name is checked
/// before the first page is written, and `Commit` puts every page in place or none, together
/// with the removal of an older, longer set's pages ("report-7.html" where the new set ends at 6).
///
///     PageSet pages("report.html", texts, moment, 1000, rows);
///     pages.AddHeadlineRow(2, titles);
///     for (...) if (pages.AddCellRow(cells) == 0) break;
///     if (!pages.Commit()) Report("Could not write \"" + pages.GetFailedName() + "\": " ...);
class PageSet final : public TableRows {
public:
    /// A set of `ceil(totalRows / rowsPerPage)` pages (at least one), or a single page when
    /// `rowsPerPage` is 0. Every page carries the time of `moment`.
    PageSet(std::string output, PageTexts texts, const COleDateTime& moment, std::uint64_t rowsPerPage = 0,
        std::uint64_t totalRows = 0);
    /// Abandons every page not committed: their temporary files are removed.
    ~PageSet();
    PageSet(const PageSet&) = delete;
    PageSet& operator=(const PageSet&) = delete;

    /// The make of every page (default classic); set before the header row. Modern pages link to
    /// each other with rel="prev" and rel="next".
    void SetStyle(PageStyle style) { m_style = style; }
    /// Each page is written behind, on a thread of its own, once it is large (see
    /// `QuorvelWriter::SetWritingBehind`); the pages of a set of several, and those after a page
    /// that was, from their start.
    void SetWritingBehind(bool writeBehind) { m_writeBehind = writeBehind; }
    [[nodiscard]] PageStyle GetStyle() const { return m_style; }

    /// Whether a cell text in angle brackets becomes a mail link, on every page (default yes).
    void SetMailLinks(bool enabled) override { m_mailLinks = enabled; }

    /// Opens the first page and writes its header row of `count` cells. Returns the number of
    /// header cells, or 0 when the page could not be opened (see `GetError`).
    int AddHeadlineRow(int count, std::span<const std::string_view> titles) override;
    /// Adds a data row, on a new page when the current one is full. Returns the number of cells,
    /// or 0 when writing failed (see `GetError`) or when a paged set already holds the rows it
    /// was made for (see `HasMoreRowsThanCounted`).
    int AddCellRow(std::span<const std::string_view> cells) override;
    /// Classic pages take rows converted already.
    [[nodiscard]] bool TakesConvertedRows() const override { return m_style == PageStyle::Classic; }
    /// `AddCellRow` for a row whose texts are a classic page's bytes already.
    int AddConvertedCellRow(std::span<const std::string_view> cells) override;
    /// Adds the rows of `lines` at once to a single page; a set's rows go row by row.
    bool AddDelimitedRows(std::string_view lines, std::size_t rows, char delimiter) override;

    /// Completes every page (each flushed to disk) and puts them in place, then flushes their
    /// folder. False, with the old page or set in place, when that failed; false too when, after
    /// a set was in place, its folder's flush failed.
    [[nodiscard]] bool Commit();

    /// Why the last step failed; empty while all went well.
    [[nodiscard]] std::error_code GetError() const { return m_error; }
    /// The file that failed, as the user names it ("-" for standard output).
    [[nodiscard]] const std::string& GetFailedName() const { return m_failedName; }
    /// The first page's file, as given ("-" for standard output).
    [[nodiscard]] const std::string& GetOutput() const { return m_output; }
    /// The number of pages the set has (1 unpaged).
    [[nodiscard]] std::uint64_t GetPageCount() const { return m_pageCount; }
    /// The number of data rows added.
    [[nodiscard]] std::uint64_t GetDataRows() const { return m_dataRows; }
    /// An old page, kept aside while the set was committed, that could not be removed afterwards,
    /// and why; empty when none was left.
    [[nodiscard]] const std::string& GetStalePageLeft() const { return m_staleName; }
    [[nodiscard]] std::error_code GetStalePageError() const { return m_staleError; }
    /// A folder of a committed set that could not be flushed, and why; empty when none.
    [[nodiscard]] const std::string& GetUnflushedFolder() const { return m_flushFolder; }
    [[nodiscard]] std::error_code GetFlushError() const { return m_flushError; }
    /// True once a paged set was given more rows than it was made for, which it refused.
    [[nodiscard]] bool HasMoreRowsThanCounted() const { return m_overflowed; }
    /// True when `Commit` failed only at the flush of the folder: the page is in place, but a
    /// power loss may still bring the old one back.
    [[nodiscard]] bool IsWrittenButNotFlushed() const { return m_writtenButNotFlushed; }
    /// True when the set is paged.
    [[nodiscard]] bool IsPaged() const { return m_rowsPerPage != 0; }
    /// True while a page is open and a thread of its own writes it (see `SetWritingBehind`).
    [[nodiscard]] bool IsWritingBehind() const;

private:
    int AddRow(std::span<const std::string_view> cells, bool converted);
    bool OpenPage(std::uint64_t number);
    bool FinishPage();
    bool CompleteHandedPage();
    bool Fail(std::error_code error, std::string name);

    std::string m_output;
    PageTexts m_texts;
    COleDateTime m_moment;
    std::uint64_t m_rowsPerPage;
    std::uint64_t m_totalRows;
    std::uint64_t m_pageCount;
    bool m_mailLinks = true;
    bool m_writeBehind = false;
    bool m_largePages = false;  // pages are written behind from their start
    PageStyle m_style = PageStyle::Classic;

    int m_columns = 0;
    std::vector<std::string> m_titles;  // for the header row of every later page
    std::vector<std::string_view> m_titleViews;

    std::unique_ptr<PageSetFiles> m_set;                   // a paged set's files, committed as one
    std::vector<std::unique_ptr<SafeFileWriter>> m_files;  // an unpaged page's file; none for standard output
    std::unique_ptr<QuorvelWriter::Stream> m_stream;       // a set's pages' buffer and thread, page after page
    std::unique_ptr<QuorvelWriter> m_page;                 // the page being written; goes before its file
    std::uint64_t m_pagesStarted = 0;
    std::uint64_t m_handedPage = 0;  // a finished page whose last bytes the stream still writes; 0 for none
    std::uint64_t m_handedMark = 0;  // where they end
    std::uint64_t m_rowsOnPage = 0;
    std::uint64_t m_dataRows = 0;
    bool m_failed = false;
    bool m_overflowed = false;
    bool m_writtenButNotFlushed = false;
    std::error_code m_error;
    std::string m_failedName;
    std::string m_staleName;
    std::error_code m_staleError;
    std::string m_flushFolder;
    std::error_code m_flushError;
};
