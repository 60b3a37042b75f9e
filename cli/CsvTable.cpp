#include "CsvTable.h"

#include "HtmlEscape.h"
#include "PageSet.h"

#include <climits>
#include <utility>

CsvTable::CsvTable(PageSet& pages, std::string inputName, bool markup)
    : m_pages(pages)
    , m_inputName(std::move(inputName))
    , m_markup(markup)
{ }

bool CsvTable::Add(CsvReader::Record fields, std::uint64_t line)
{
    const auto where = [&] { return m_inputName + " line " + std::to_string(line); };
    if (m_columns == 0) {
        if (fields.size() > static_cast<std::size_t>(INT_MAX)) {
            m_error = where() + ": the header has more columns than a page can take";
            return false;
        }
        m_columns = fields.size();
        return m_pages.AddHeadlineRow(static_cast<int>(m_columns), Escape(fields, false)) != 0;
    }
    if (fields.size() > m_columns) {
        m_error = where() + " has " + std::to_string(fields.size()) + " fields, more than the "
            + std::to_string(m_columns) + " columns of the header";
        return false;
    }
    if (m_pages.AddCellRow(Escape(fields, true)) == 0)
        return false;
    ++m_dataRows;
    return true;
}

CsvReader::Record CsvTable::Escape(CsvReader::Record fields, bool cells)
{
    if (m_markup || !m_mayNeedEscaping)
        return fields;
    std::size_t room = 0;
    bool needed = false;
    for (const std::string_view field : fields) {
        room += field.size() * kHtmlEscapeGrowth;
        needed = needed || NeedsHtmlEscape(field);
    }
    if (!needed)
        return fields;
    // Room for the worst case up front: the views below then stay valid while the buffer fills.
    m_escaped.clear();
    m_escaped.reserve(room);
    m_texts.clear();
    for (const std::string_view field : fields) {
        if (!NeedsHtmlEscape(field)) {
            m_texts.push_back(field);
            continue;
        }
        const std::size_t start = m_escaped.size();
        if (cells)
            AppendHtmlEscapedCell(m_escaped, field);
        else
            AppendHtmlEscaped(m_escaped, field);
        m_texts.emplace_back(m_escaped.data() + start, m_escaped.size() - start);
    }
    return m_texts;
}
