#include "Quorvel.h"

#include "Latin1Encoding.h"
#include "PageTemplates.h"
#include "SafeFileWriter.h"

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
{
    LoadHeadTemplate();
    if (!m_strScrollText.IsEmpty())
        BuildMarquee();
    LoadRowTemplate();
    BuildFooter(clock);
    ExtractHeadlineCell();
    ExtractContentCell();
}

Quorvel::~Quorvel() = default;

void Quorvel::LoadHeadTemplate()
{
    m_strHead = tpl::kHead;
}

void Quorvel::BuildMarquee()
{
    m_strMarquee = tpl::kBanner;
    m_strMarquee.Replace(tpl::kScrollText, m_strScrollText);
}

void Quorvel::LoadRowTemplate()
{
    m_strRowTemplate = tpl::kRow;
}

void Quorvel::BuildFooter(const Clock& clock)
{
    m_strFooter = tpl::kFooter;
    const CString time = clock().Format(tpl::kTimeFormat);
    CString creditLine;
    creditLine.Format(tpl::kCreditLineFormat, time);
    if (m_strLink.IsEmpty()) {
        m_strFooter.Replace(tpl::kLinkParagraph, "");
    } else {
        m_strFooter.Replace(tpl::kLink, m_strLink);
        m_strFooter.Replace(tpl::kLinkText, m_strLinkText);
    }
    m_strFooter.Replace(tpl::kTime, creditLine);
}

void Quorvel::ExtractHeadlineCell()
{
    const CString::Index start = m_strRowTemplate.Find("<th valign");
    const CString::Index end = m_strRowTemplate.Find("</th>");
    m_strHeadlineCell = m_strRowTemplate.Mid(start, end - start + 5);
    m_nHeadlinePlaceholderAt = static_cast<std::size_t>(m_strHeadlineCell.Find(tpl::kHeadline));
}

void Quorvel::ExtractContentCell()
{
    const CString::Index start = m_strRowTemplate.Find("<td valign");
    const CString::Index end = m_strRowTemplate.Find("</td>");
    m_strContentCell = m_strRowTemplate.Mid(start, end - start + 5);
    m_nContentPlaceholderAt = static_cast<std::size_t>(m_strContentCell.Find(tpl::kCellContent));
}

void Quorvel::FillHead()
{
    m_strHead.Replace(tpl::kTitle, m_strTitle);
    m_strHead.Replace(tpl::kAuthor, m_strAuthor);
    m_strHead.Replace(tpl::kBkColor, m_strBkColor);
    m_strHead.Replace(tpl::kTextColor, m_strTextColor);
    m_strHead.Replace(tpl::kCaption, m_strCaption);
    m_strHead.Replace(tpl::kMarquee, m_strMarquee);
    m_strDocument = m_strHead;
    m_strDocument += tpl::kHeadEnd;
}

// The template holds its placeholder once and the inserted text is not scanned again, so this
// gives exactly what a copy of the template with the placeholder replaced would.
void Quorvel::AppendCell(
    const CString& cellTemplate, std::size_t placeholderAt, std::size_t placeholderLength, std::string_view text)
{
    const std::string_view cell = cellTemplate.View();
    m_strDocument += cell.substr(0, placeholderAt);
    m_strDocument += text;
    m_strDocument += cell.substr(placeholderAt + placeholderLength);
    m_strDocument += tpl::kAfterCell;
}

int Quorvel::AddHeadlineRow(int count, std::span<const std::string_view> titles)
{
    FillHead();
    m_nColumns = count;
    m_strDocument += tpl::kRowOpening;
    int cells = 0;
    for (int column = 0; column < count; ++column) {
        const auto index = static_cast<std::size_t>(column);
        AppendCell(m_strHeadlineCell, m_nHeadlinePlaceholderAt, tpl::kHeadline.size(),
            index < titles.size() ? titles[index] : std::string_view());
        ++cells;
    }
    m_strDocument += tpl::kRowClosing;
    return cells;
}

int Quorvel::AddCellRow(std::span<const std::string_view> texts)
{
    if (m_nColumns == 0)
        return 0;
    m_strDocument += tpl::kRowOpening;
    int cells = 0;
    for (int column = 0; column < m_nColumns; ++column) {
        const auto index = static_cast<std::size_t>(column);
        const std::string_view text = index < texts.size() ? texts[index] : std::string_view();
        // Most cells are no mail link; only those get a copy to convert.
        if (text.size() >= 2 && text.front() == '<' && text.back() == '>') {
            CString link(text);
            MakeMailLink(link);
            AppendCell(m_strContentCell, m_nContentPlaceholderAt, tpl::kCellContent.size(), link);
        } else {
            AppendCell(m_strContentCell, m_nContentPlaceholderAt, tpl::kCellContent.size(), text);
        }
        ++cells;
    }
    m_strDocument += tpl::kRowClosing;
    return cells;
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

bool Quorvel::WriteToFile(CString name)
{
    m_strDocument += m_strFooter;
    SafeFileWriter file(name);
    if (file.GetError()) {
        m_lastWriteError = file.GetError();
        return false;
    }
    m_lastWriteError = latin1::Write(file.GetDescriptor(), m_strDocument);
    if (!m_lastWriteError && !file.Commit())
        m_lastWriteError = file.GetError();
    return !m_lastWriteError;
}

bool Quorvel::WriteToDescriptor(int fd)
{
    m_strDocument += m_strFooter;
    m_lastWriteError = latin1::Write(fd, m_strDocument);
    return !m_lastWriteError;
}
