#include "Quorvel.h"

#include "Latin1Encoding.h"
#include "PageParts.h"
#include "PageTemplates.h"
#include "RowFiller.h"
#include "SafeFileWriter.h"

#include <cstring>

namespace tpl = page_templates;

Quorvel::Quorvel(CString title, CString author, CString caption, CString scrollText, CString link, CString linkText,
    CString bkColor, CString textColor, const Clock& clock)
    : m_strScrollText(std::move(scrollText))
    , m_strTitle(std::move(title))
    , m_strAuthor(std::move(author))
    , m_strBkColor(std::move(bkColor))
    , m_strTextColor(std::move(textColor))
    , m_strCaption(std::move(caption))
    , m_strLink(std::move(link))
    , m_strLinkText(std::move(linkText))
    , m_strMarquee(page_parts::BuildBanner(m_strScrollText))
    , m_strHead(tpl::kHead)
    , m_strFooter(page_parts::BuildFooter(m_strLink, m_strLinkText, clock()))
{ }

Quorvel::~Quorvel() = default;

namespace {

// The document as a row sink: it grows once per row, by exactly the row's bytes, kept in UTF-8.
class DocumentSink {
public:
    explicit DocumentSink(CString& document)
        : m_document(document)
    { }
    char* BeginRow(std::size_t templateBytes, std::size_t textBytes)
    {
        const auto old = static_cast<std::size_t>(m_document.GetLength());
        return m_document.GetBufferSetLength(static_cast<CString::Index>(old + templateBytes + textBytes)) + old;
    }
    void EndRow(char*) { }
    static char* PutTextAt(char* out, std::string_view text)
    {
        if (text.empty())
            return out;  // a missing text is a view without data, which memcpy must not be given
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    // Never used: every row goes in at once.
    void PutTemplate(std::string_view piece) { m_document += piece; }
    void PutText(std::string_view text) { m_document += text; }

private:
    CString& m_document;
};

}  // namespace

int Quorvel::AddHeadlineRow(int count, std::span<const std::string_view> titles)
{
    // Taken before the head restarts the document, which a title might be a view into.
    const std::size_t cells = count > 0 ? static_cast<std::size_t>(count) : 0;
    const row_filler::RowTexts texts(titles, cells, false, m_strDocument);
    // The head is filled again on every restart: a placeholder that a text brought in is filled now.
    page_parts::FillHead(
        m_strHead, {m_strTitle, m_strAuthor, m_strCaption, m_strBkColor, m_strTextColor, m_strMarquee});
    m_strDocument = m_strHead;
    m_strDocument += tpl::kHeadEnd;
    m_nColumns = count;
    DocumentSink sink(m_strDocument);
    row_filler::FillRow<tpl::kHeadlineCellParts>(sink, texts.Texts());
    return static_cast<int>(cells);
}

int Quorvel::AddCellRow(std::span<const std::string_view> texts)
{
    if (m_nColumns == 0)
        return 0;
    const std::size_t cells = m_nColumns > 0 ? static_cast<std::size_t>(m_nColumns) : 0;
    const row_filler::RowTexts final(texts, cells, m_bMailLinks, m_strDocument);
    DocumentSink sink(m_strDocument);
    row_filler::FillRow<tpl::kContentCellParts>(sink, final.Texts());
    return static_cast<int>(cells);
}

int Quorvel::MakeMailLink(CString& text)
{
    if (!(text.Left(1) == "<" && text.Right(1) == ">"))
        return 0;
    text.Remove('<');
    text.Remove('>');
    CString link;
    link.Format(tpl::kMailLinkFormat, text, text);
    text = std::move(link);
    return 1;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the interface takes the name by value
bool Quorvel::WriteToFile(CString name)
{
    m_strDocument += m_strFooter;
    m_lastPageInPlace = false;
    SafeFileWriter file(name);
    if (file.GetError()) {
        m_lastWriteError = file.GetError();
        return false;
    }
    m_lastWriteError = latin1::Write(file.GetDescriptor(), m_strDocument);
    if (!m_lastWriteError && !file.Commit())
        m_lastWriteError = file.GetError();
    m_lastPageInPlace = file.IsCommitted();
    return !m_lastWriteError;
}

bool Quorvel::WriteToDescriptor(int fd)
{
    m_strDocument += m_strFooter;
    m_lastPageInPlace = false;
    m_lastWriteError = latin1::Write(fd, m_strDocument);
    return !m_lastWriteError;
}
