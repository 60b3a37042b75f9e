#include "PageSet.h"

#include "Diagnostics.h"
#include "PageNavigation.h"
#include "PageSetFiles.h"
#include "QuorvelWriter.h"
#include "SafeFileWriter.h"
#include "Utf8Path.h"

#include <cerrno>
#include <filesystem>
#include <utility>

namespace {

constexpr std::string_view kStandardOutput = "-";

}  // namespace

PageSet::PageSet(
    std::string output, PageTexts texts, const COleDateTime& moment, std::uint64_t rowsPerPage, std::uint64_t totalRows)
    : m_output(std::move(output))
    , m_texts(std::move(texts))
    , m_moment(moment)
    , m_rowsPerPage(rowsPerPage)
    , m_totalRows(totalRows)
    , m_pageCount(rowsPerPage == 0 || totalRows == 0 ? 1 : (totalRows - 1) / rowsPerPage + 1)
{
    if (IsPaged() && m_output != kStandardOutput)
        m_set = std::make_unique<PageSetFiles>(m_output, m_pageCount);
    // A set of several pages is written through one stream, whose thread starts once for all of
    // them: its pages are written behind from their start, however small each one is.
    m_largePages = m_pageCount > 1;
}

PageSet::~PageSet() = default;

bool PageSet::Fail(std::error_code error, std::string name)
{
    // A page still being written may have failed first: then it is the one to name.
    if (m_handedPage != 0 && !CompleteHandedPage())
        return false;
    m_failed = true;
    m_error = error;
    m_failedName = std::move(name);
    return false;
}

bool PageSet::OpenPage(std::uint64_t number)
{
    const std::string name = PageFileName(m_output, number);
    if (number > m_pageCount)  // more rows than the set was made for: its links would be wrong
        return Fail(std::make_error_code(std::errc::invalid_argument), name);

    CString caption = m_texts.caption;
    CString link = m_texts.link;
    CString linkText = m_texts.linkText;
    if (IsPaged()) {
        caption = CString(m_style == PageStyle::Modern
                ? ModernPagedCaption(m_texts.caption.View(), m_output, number, m_pageCount)
                : PagedCaption(m_texts.caption.View(), m_output, number, m_pageCount));
        if (number < m_pageCount) {
            link = CString(PageLink(m_output, number + 1));
            linkText = CString(NextPageLinkText(number + 1, m_pageCount));
        }
    }
    const COleDateTime moment = m_moment;
    auto page = std::make_unique<QuorvelWriter>(m_texts.title, m_texts.author, std::move(caption), m_texts.banner,
        std::move(link), std::move(linkText), m_texts.background, m_texts.textColor, [moment] { return moment; });
    if (IsPaged()) {
        if (!m_stream)
            m_stream = std::make_unique<QuorvelWriter::Stream>();
        static_cast<void>(page->UseStream(*m_stream));
    }
    page->SetMailLinks(m_mailLinks);
    page->SetStyle(m_style);
    // A set's pages are alike: once one was large enough to be written behind, the next are
    // written behind from their start, where half of each was written in place.
    page->SetWritingBehind(m_writeBehind, m_largePages);
    // The set holds the files itself and lets each writer go once its page is complete, so that
    // a set of any length keeps one writer's buffer.
    int fd = 1;
    if (m_set) {
        if (number == 1) {
            const bool begun = m_set->Begin();
            if (!m_set->GetNotice().empty())
                Report(m_set->GetNotice());
            if (!begun)
                return Fail(m_set->GetError(), m_set->GetFailedName());
        }
        fd = m_set->Open(number);
        if (fd < 0)
            return Fail(m_set->GetError(), m_set->GetFailedName());
    } else if (m_output != kStandardOutput) {
        auto file = std::make_unique<SafeFileWriter>(name);
        if (file->GetError())
            return Fail(file->GetError(), name);
        fd = file->GetDescriptor();
        m_files.push_back(std::move(file));
    }
    if (!page->OpenDescriptor(fd))
        return Fail(page->GetLastWriteError(), name);
    page->AddHeadlineRow(m_columns, m_titleViews);
    m_page = std::move(page);
    ++m_pagesStarted;
    m_rowsOnPage = 0;
    return true;
}

bool PageSet::FinishPage()
{
    // The page before is written by now, as the stream writes in order and this one is complete.
    if (!CompleteHandedPage())
        return false;
    const std::string name = PageFileName(m_output, m_pagesStarted);
    m_largePages = m_largePages || m_page->IsWritingBehind();
    const bool finished = m_page->Finish();
    const std::error_code error = m_page->GetLastWriteError();
    m_page.reset();
    if (!finished)
        return Fail(error, name);
    if (m_stream) {
        // A set's page is completed once its last bytes are written, which the next page need
        // not wait for.
        m_handedPage = m_pagesStarted;
        m_handedMark = m_stream->Mark();
        return true;
    }
    if (m_set && !m_set->Finish(m_pagesStarted))
        return Fail(m_set->GetError(), m_set->GetFailedName());
    if (!m_files.empty() && !m_files.back()->Prepare())
        return Fail(m_files.back()->GetError(), name);
    return true;
}

bool PageSet::CompleteHandedPage()
{
    const std::uint64_t number = std::exchange(m_handedPage, 0);
    if (number == 0)
        return true;
    if (const std::error_code error = m_stream->WaitFor(m_handedMark))
        return Fail(error, PageFileName(m_output, number));
    if (m_set && !m_set->Finish(number))
        return Fail(m_set->GetError(), m_set->GetFailedName());
    return true;
}

int PageSet::AddHeadlineRow(int count, std::span<const std::string_view> titles)
{
    if (m_failed || m_pagesStarted != 0)
        return 0;
    m_columns = count;
    const std::size_t cells = count > 0 ? static_cast<std::size_t>(count) : 0;
    for (std::size_t i = 0; i < cells; ++i)
        m_titles.emplace_back(i < titles.size() ? titles[i] : std::string_view());
    m_titleViews.assign(m_titles.begin(), m_titles.end());
    if (!OpenPage(1))
        return 0;
    return static_cast<int>(cells);
}

int PageSet::AddCellRow(std::span<const std::string_view> cells)
{
    return AddRow(cells, false);
}

int PageSet::AddConvertedCellRow(std::span<const std::string_view> cells)
{
    return AddRow(cells, true);
}

int PageSet::AddRow(std::span<const std::string_view> cells, bool converted)
{
    if (m_failed || !m_page)
        return 0;
    if (IsPaged() && m_dataRows == m_totalRows) {
        m_overflowed = true;
        return 0;
    }
    if (IsPaged() && m_rowsOnPage == m_rowsPerPage && !(FinishPage() && OpenPage(m_pagesStarted + 1)))
        return 0;
    const int written = converted ? m_page->AddConvertedCellRow(cells) : m_page->AddCellRow(cells);
    if (m_page->GetLastWriteError()) {
        Fail(m_page->GetLastWriteError(), PageFileName(m_output, m_pagesStarted));
        return 0;
    }
    ++m_rowsOnPage;
    ++m_dataRows;
    return written;
}

bool PageSet::AddDelimitedRows(std::string_view lines, std::size_t rows, char delimiter)
{
    if (IsPaged())
        return TableRows::AddDelimitedRows(lines, rows, delimiter);
    if (m_failed || !m_page)
        return false;
    const bool written = m_page->AddDelimitedRows(lines, delimiter);
    if (m_page->GetLastWriteError()) {
        Fail(m_page->GetLastWriteError(), PageFileName(m_output, m_pagesStarted));
        return false;
    }
    m_rowsOnPage += rows;
    m_dataRows += rows;
    return written;
}

bool PageSet::IsWritingBehind() const
{
    return m_page && m_page->IsWritingBehind();
}

bool PageSet::Commit()
{
    if (m_failed || !m_page)
        return false;
    if (!FinishPage() || !CompleteHandedPage())
        return false;
    if (m_set) {
        if (!m_set->Commit())
            return Fail(m_set->GetError(), m_set->GetFailedName());
        m_staleName = m_set->GetLeftName();
        m_staleError = m_set->GetLeftError();
        m_flushFolder = m_set->GetUnflushedFolder();
        m_flushError = m_set->GetFlushError();
        return true;
    }
    // A single page (a set of pages always has its files): at most one file to put in place.
    for (std::size_t number = m_files.size(); number >= 1; --number) {
        SafeFileWriter& file = *m_files[number - 1];
        if (!file.Commit()) {
            m_writtenButNotFlushed = file.IsCommitted();
            return Fail(file.GetError(), PageFileName(m_output, number));
        }
    }
    return true;
}
