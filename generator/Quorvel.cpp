#include "Quorvel.h"

#include "Latin1Encoding.h"
#include "PageTemplates.h"
#include "SafeFileWriter.h"

#include <cstring>
#include <optional>
#include <vector>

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

namespace {

bool Inside(std::string_view text, const CString& document)
{
    const std::string_view whole = document.View();
    return !text.empty() && text.data() >= whole.data() && text.data() <= whole.data() + whole.size();
}

// The final texts of one row's cells, gathered before the row is appended: a mail link is
// converted into a text of its own, and so is a text that lies inside the document, which
// growing the document could move.
class RowTexts {
public:
    RowTexts(std::span<const std::string_view> given, std::size_t cells, bool mailLinks, const CString& document)
    {
        m_texts = cells <= std::size(m_small) ? std::span<std::string_view>(m_small, cells)
                                              : std::span<std::string_view>(m_large.emplace(cells));
        for (std::size_t i = 0; i < cells; ++i) {
            const std::string_view text = i < given.size() ? given[i] : std::string_view();
            const bool link = mailLinks && text.size() >= 2 && text.front() == '<' && text.back() == '>';
            if (link || Inside(text, document)) {
                CString& own = m_owned.emplace_back(text);
                if (link)
                    Quorvel::MakeMailLink(own);
                m_texts[i] = own.View();  // a moved CString keeps its characters where they are
            } else {
                m_texts[i] = text;
            }
        }
    }
    [[nodiscard]] std::span<const std::string_view> Texts() const { return m_texts; }

private:
    std::string_view m_small[8];
    std::optional<std::vector<std::string_view>> m_large;
    std::vector<CString> m_owned;
    std::span<std::string_view> m_texts;
};

// Appends "\n<tr>\n", each cell as the template's part before its placeholder, the text, the part
// after it and "\n", then "\n</tr>\n": what filling a fresh copy of the template for each cell gives,
// since the template holds its placeholder once and inserted text is not scanned again. The
// document grows once per row.
void AppendRow(
    CString& document, std::string_view before, std::string_view after, std::span<const std::string_view> texts)
{
    std::size_t length = tpl::kRowOpening.size() + tpl::kRowClosing.size()
        + texts.size() * (before.size() + after.size() + tpl::kAfterCell.size());
    for (const std::string_view text : texts)
        length += text.size();
    const auto old = static_cast<std::size_t>(document.GetLength());
    char* out = document.GetBufferSetLength(static_cast<CString::Index>(old + length)) + old;
    const auto put = [&out](std::string_view piece) {
        if (piece.empty())
            return;  // a missing text is a view without data, which memcpy must not be given
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    };
    put(tpl::kRowOpening);
    for (const std::string_view text : texts) {
        put(before);
        put(text);
        put(after);
        put(tpl::kAfterCell);
    }
    put(tpl::kRowClosing);
}

}  // namespace

int Quorvel::AddHeadlineRow(int count, std::span<const std::string_view> titles)
{
    // Taken before the head restarts the document, which a title might be a view into.
    const std::size_t cells = count > 0 ? static_cast<std::size_t>(count) : 0;
    const RowTexts texts(titles, cells, false, m_strDocument);
    FillHead();
    m_nColumns = count;
    const std::string_view cell = m_strHeadlineCell.View();
    AppendRow(m_strDocument, cell.substr(0, m_nHeadlinePlaceholderAt),
        cell.substr(m_nHeadlinePlaceholderAt + tpl::kHeadline.size()), texts.Texts());
    return static_cast<int>(cells);
}

int Quorvel::AddCellRow(std::span<const std::string_view> texts)
{
    if (m_nColumns == 0)
        return 0;
    const std::size_t cells = m_nColumns > 0 ? static_cast<std::size_t>(m_nColumns) : 0;
    const RowTexts final(texts, cells, true, m_strDocument);
    const std::string_view cell = m_strContentCell.View();
    AppendRow(m_strDocument, cell.substr(0, m_nContentPlaceholderAt),
        cell.substr(m_nContentPlaceholderAt + tpl::kCellContent.size()), final.Texts());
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
