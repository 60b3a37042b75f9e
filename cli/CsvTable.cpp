#include "CsvTable.h"

#include "HtmlEscape.h"
#include "MailLink.h"
#include "MarkedEscape.h"
#include "TableRows.h"
#include "TextScan.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

CsvTable::CsvTable(TableRows& pages, std::string inputName, bool markup)
    : m_pages(pages)
    , m_inputName(std::move(inputName))
    , m_markup(markup)
{
    m_pages.SetMailLinks(false);  // the table makes its own, of addresses only
}

namespace {

// The titles of `columns` columns as the demo gives them: "Column 1", "Column 2", ...
std::vector<std::string> NumberedTitles(std::size_t columns)
{
    std::vector<std::string> titles;
    titles.reserve(columns);
    for (std::size_t column = 1; column <= columns; ++column)
        titles.push_back("Column " + std::to_string(column));
    return titles;
}

}  // namespace

bool CsvTable::TakeFirst(std::size_t fields, std::uint64_t line)
{
    if (fields > static_cast<std::size_t>(INT_MAX)) {
        m_error = m_inputName + " line " + std::to_string(line) + ": the " + (m_header ? "header" : "first record")
            + " has more columns than a page can take";
        return false;
    }
    m_columns = fields;
    m_firstLine = line;
    return true;
}

bool CsvTable::Fits(std::size_t fields, std::uint64_t line)
{
    if (fields <= m_columns)
        return true;
    const std::string first = m_header ? "header" : "first record";
    m_error = m_inputName + " line " + std::to_string(line) + " has " + std::to_string(fields)
        + " fields, more than the " + std::to_string(m_columns) + (m_columns == 1 ? " column" : " columns") + " of the "
        + first + " on line " + std::to_string(m_firstLine);
    // One column and then more is most often a title above the header, or another delimiter.
    if (m_columns == 1)
        m_error += std::string(": ") + (m_header ? "that line may be no header (--skip-lines), or " : "")
            + "the fields may be split by another delimiter (--delimiter)";
    return false;
}

bool CsvTable::Count(std::size_t fields, std::uint64_t line)
{
    if (m_columns == 0) {
        if (!TakeFirst(fields, line))
            return false;
        if (m_header)
            return true;
    }
    if (!Fits(fields, line))
        return false;
    ++m_dataRows;
    return true;
}

bool CsvTable::Add(
    CsvReader::Record fields, std::uint64_t line, bool mayHoldLineBreaks, std::span<const unsigned char> quotesDoubled)
{
    const bool lineBreaks = mayHoldLineBreaks && !m_markup;
    if (m_columns == 0) {
        if (!TakeFirst(fields.size(), line))
            return false;
        if (m_header)
            return m_pages.AddHeadlineRow(static_cast<int>(m_columns), Escape(fields, false, lineBreaks, quotesDoubled))
                != 0;
        const std::vector<std::string> titles = NumberedTitles(m_columns);
        const std::vector<std::string_view> views(titles.begin(), titles.end());
        if (m_pages.AddHeadlineRow(static_cast<int>(m_columns), views) == 0)
            return false;
    }
    if (!Fits(fields.size(), line))
        return false;
    if (m_pages.AddCellRow(Escape(fields, true, lineBreaks, quotesDoubled)) == 0)
        return false;
    ++m_dataRows;
    return true;
}

bool CsvTable::AddLines(std::string_view lines, std::size_t rows, char delimiter)
{
    if (m_columns == 0 || !m_pages.AddDelimitedRows(lines, rows, delimiter))
        return false;
    m_dataRows += rows;
    return true;
}

namespace {

// `text` with each quote written twice read as one, appended to `out`.
void AppendUndoubled(std::string& out, std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t quote = text.find('"', at);
        const std::size_t end = quote == std::string_view::npos ? text.size() : quote + 1;
        out.append(text.substr(at, end - at));
        at = end + (quote == std::string_view::npos ? 0 : 1);
    }
}

}  // namespace

// The record with the quotes undone that were left written twice.
CsvReader::Record CsvTable::UndoDoubled(CsvReader::Record fields, std::span<const unsigned char> quotesDoubled)
{
    std::size_t size = 0;
    for (const std::string_view field : fields)
        size += field.size();
    m_undone.clear();
    m_undone.reserve(size);  // the views below stay valid while it fills
    m_undoneFields.assign(fields.begin(), fields.end());
    for (std::size_t i = 0; i < fields.size() && i < quotesDoubled.size(); ++i) {
        if (quotesDoubled[i] == 0)
            continue;
        const std::size_t from = m_undone.size();
        AppendUndoubled(m_undone, fields[i]);
        m_undoneFields[i] = std::string_view(m_undone).substr(from);
    }
    return m_undoneFields;
}

CsvReader::Record CsvTable::Escape(
    CsvReader::Record fields, bool cells, bool lineBreaks, std::span<const unsigned char> quotesDoubled)
{
    // Both escaping and a mail link need a character that the reader has seen none of; a text
    // with its quotes written twice holds one.
    if (!m_mayNeedEscaping && !lineBreaks
        && std::none_of(quotesDoubled.begin(), quotesDoubled.end(), [](unsigned char doubled) { return doubled != 0; }))
        return fields;
    // Each field is looked at once, and what it needs kept for the second round.
    std::size_t room = 0;
    bool needed = false;
    m_needs.clear();
    m_ownMarks.clear();
    m_ownMarkAt.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        const bool inMarked = m_marks != nullptr && IsInMarkedText(field);
        Need need = Need::AsIs;
        std::size_t fieldRoom = MarkedHtmlTextRoom(field.size());
        if (i < quotesDoubled.size() && quotesDoubled[i] != 0) {
            // A quote in it: no mail link, and marked. Escaped as it stands where it lies in the
            // marked text and needs neither markup nor line breaks; else undone first.
            if (m_markup || !inMarked || (lineBreaks && field.find('\n') != std::string_view::npos))
                return Escape(UndoDoubled(fields, quotesDoubled), cells, lineBreaks, {});
            need = Need::MarkedDoubled;
        } else if (cells && field.size() >= 2 && field.front() == '<' && IsMailLinkCell(field)) {
            need = Need::MailLink;
            fieldRoom = MailLinkSizeBound(field.size());
        } else if (lineBreaks && field.find('\n') != std::string_view::npos) {
            need = Need::TextWithLineBreaks;
        } else if (!m_markup && !field.empty()) {
            if (inMarked) {
                const std::size_t from = static_cast<std::size_t>(field.data() - m_marked.data());
                need = text_scan::AnyMarked(m_marks, from, from + field.size()) ? Need::MarkedText : Need::AsIs;
            } else {
                need = LookAt(field);
            }
        }
        m_needs.push_back(need);
        room += fieldRoom;
        needed = needed || need != Need::AsIs;
    }
    if (!needed)
        return fields;
    // Room for the worst case up front: the views below then stay valid while it fills. Where
    // the pages keep room for the next row, the whole row is written there, the texts that need
    // nothing too, and so is not copied again; else in room kept from record to record, never
    // cleared, so that only what is written takes memory.
    char* out = m_pages.RoomForNextRow(room);
    const bool inPlace = out != nullptr;
    if (!inPlace) {
        if (m_escapedRoom < room) {
            m_escaped = std::make_unique_for_overwrite<char[]>(room);
            m_escapedRoom = room;
        }
        out = m_escaped.get();
    }
    m_texts.clear();
    std::size_t own = 0;  // the next of m_ownMarkAt
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        char* end = nullptr;
        switch (m_needs[i]) {
        case Need::AsIs:
            if (!inPlace) {
                m_texts.push_back(field);
                continue;
            }
            end = field.empty() ? out : static_cast<char*>(std::memcpy(out, field.data(), field.size())) + field.size();
            break;
        case Need::MarkedText:
            end = PutMarkedHtmlText(out, field, m_marks, static_cast<std::size_t>(field.data() - m_marked.data()));
            break;
        case Need::MarkedDoubled:
            end = PutMarkedQuotedHtmlText(
                out, field, m_marks, static_cast<std::size_t>(field.data() - m_marked.data()));
            break;
        case Need::OwnMarkedText:
            end = PutMarkedHtmlText(out, field, m_ownMarks.data() + m_ownMarkAt[own++], 0);
            break;
        case Need::MailLink:
        case Need::Text:
        case Need::TextWithLineBreaks:
            break;
        }
        if (end == nullptr) {
            // The rarer forms, and a marked text with a "#": made aside, then put in place.
            m_aside.clear();
            if (m_needs[i] == Need::MailLink) {
                AppendMailLink(m_aside, field);
            } else if (m_needs[i] == Need::MarkedDoubled) {
                m_undone.clear();
                AppendUndoubled(m_undone, field);
                AppendText(m_undone, false);  // no line break in it, or none is asked for
            } else {
                AppendText(field, m_needs[i] == Need::TextWithLineBreaks);
            }
            end = m_aside.empty()
                ? out
                : static_cast<char*>(std::memcpy(out, m_aside.data(), m_aside.size())) + m_aside.size();
        }
        m_texts.emplace_back(out, static_cast<std::size_t>(end - out));
        out = end;
    }
    return m_texts;
}

// Compared as addresses: a field outside the marked text is a copy in the reader's buffer.
bool CsvTable::IsInMarkedText(std::string_view field) const
{
    const auto at = reinterpret_cast<std::uintptr_t>(field.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(m_marked.data());
    return at >= begin && at - begin <= m_marked.size() && field.size() <= m_marked.size() - (at - begin);
}

CsvTable::Need CsvTable::LookAt(std::string_view field)
{
    if (field.empty())
        return Need::AsIs;
    // Compared as addresses: a field outside the marked text is a copy in the reader's buffer.
    const auto at = reinterpret_cast<std::uintptr_t>(field.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(m_marked.data());
    if (m_marks != nullptr && at >= begin && at - begin + field.size() <= m_marked.size()) {
        const std::size_t from = at - begin;
        return text_scan::AnyMarked(m_marks, from, from + field.size()) ? Need::MarkedText : Need::AsIs;
    }
    if (m_marks == nullptr)
        return IsHtmlTextAsIs(field) ? Need::AsIs : Need::Text;
    // A field the reader had to copy (its quotes written twice, or across chunks): marked alone.
    const std::size_t word = m_ownMarks.size();
    m_ownMarks.resize(word + text_scan::MarkWords(field.size()));
    text_scan::MarkBytesToLookAt(field, m_ownMarks.data() + word);
    if (!text_scan::AnyMarked(m_ownMarks.data() + word, 0, field.size())) {
        m_ownMarks.resize(word);
        return Need::AsIs;
    }
    m_ownMarkAt.push_back(word);
    return Need::OwnMarkedText;
}

// The escaped text, with each line break as <br>; "<br>" is shorter than the room kept for the
// byte it stands for.
void CsvTable::AppendText(std::string_view field, bool lineBreaks)
{
    if (!lineBreaks) {
        AppendHtmlText(m_aside, field);
        return;
    }
    for (std::size_t at = 0;;) {
        const std::size_t end = field.find('\n', at);
        AppendHtmlText(m_aside, field.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos)
            return;
        m_aside += "<br>";
        at = end + 1;
    }
}
