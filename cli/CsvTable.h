// CsvTable: the records of a CSV file, made into the header row and data rows of a page.
#pragma once

#include "CsvReader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TableRows;

/// Feeds CSV records into the pages: the first record gives the column titles and the column
/// count, every later record one data row, with empty cells for missing fields. Texts are
/// HTML-escaped unless they are taken as markup; a line break in an escaped text is written as
/// `<br>`, so that a cell's lines show as lines. Either way, a cell that is an address in angle
/// brackets becomes a mail link (`IsMailLinkCell`), and no other cell does.
/// Without a header record, the first record is data too and the columns are titled
/// "Column 1", "Column 2", ... as the demo titles them.
///
///     CsvTable table(pages, "data.csv", false);
///     CsvReader reader([&](CsvReader::Record fields, std::uint64_t line) { return table.Add(fields, line); });
class CsvTable {
public:
    /// Rows go into `pages`; `inputName` names the input in messages. With `markup` the texts go
    /// in unchanged.
    CsvTable(TableRows& pages, std::string inputName, bool markup);

    /// Adds the record that begins on `line`; `mayHoldLineBreaks` false when the reader knows that
    /// none of its fields holds one; `quotesDoubled` the reader's flags of the fields whose quotes
    /// are left written twice (`CsvReader::GetQuotesLeftDoubled`). Returns false, and `GetError`
    /// says why, for a record with more fields than the header; false with no error when writing
    /// failed (the pages tell why).
    bool Add(CsvReader::Record fields, std::uint64_t line, bool mayHoldLineBreaks = true,
        std::span<const unsigned char> quotesDoubled = {});
    /// Adds `rows` records at once that are lines ending in LF, each of at most `GetColumns()`
    /// fields split by `delimiter`, none of them quoted or holding a character that escaping or a
    /// mail link would change (`CsvReader::SetLinesSink`): the data rows that `Add` would make of
    /// them, once the first record is in. Returns false when writing failed.
    bool AddLines(std::string_view lines, std::size_t rows, char delimiter);
    /// Takes a record of `fields` fields that begins on `line` as `Add` would, refusing the same
    /// records with the same `GetError`, but only counts it: no row reaches the pages.
    bool Count(std::size_t fields, std::uint64_t line);

    /// Whether the first record holds the column titles (it does unless said otherwise). Set
    /// before the first record is added.
    void SetHeaderRecord(bool header) { m_header = header; }

    /// Whether the records added from now on may hold a character that escaping changes. The
    /// reader of a large file can tell this for a whole chunk at once, which spares looking at
    /// every field. Until said otherwise, they may.
    void SetMayNeedEscaping(bool may) { m_mayNeedEscaping = may; }

    /// The text that the fields of the records added from now on may be views into, with the
    /// marks of its bytes that escaping may change (`text_scan::MarkBytesToLookAt`): a field that
    /// lies in it with no marked byte is taken as it is. While marks are set, every field is
    /// well-formed UTF-8 (as the decoded input is), and those outside the text are marked on their
    /// own. Null marks: none known, and the fields may be any bytes.
    void SetMarkedText(std::string_view text, const std::uint64_t* marks)
    {
        m_marked = text;
        m_marks = marks;
    }

    /// True once the header row is in the page.
    [[nodiscard]] bool HasHeader() const { return m_columns != 0; }
    /// The number of columns, set by the first record; 0 before it.
    [[nodiscard]] std::size_t GetColumns() const { return m_columns; }
    /// The number of data rows added.
    [[nodiscard]] std::uint64_t GetDataRows() const { return m_dataRows; }
    /// One line that says why `Add` refused a record; empty while none was refused.
    [[nodiscard]] const std::string& GetError() const { return m_error; }

private:
    bool TakeFirst(std::size_t fields, std::uint64_t line);
    bool Fits(std::size_t fields, std::uint64_t line);
    // What a field needs before it goes into the page.
    enum class Need : unsigned char {
        AsIs,
        MailLink,
        MarkedText,     // escaping, with its bytes to look at marked in the reader's chunk
        MarkedDoubled,  // the same, of a text with its quotes written twice
        OwnMarkedText,  // escaping, with its bytes to look at marked in m_ownMarks
        Text,
        TextWithLineBreaks,
    };

    CsvReader::Record Escape(
        CsvReader::Record fields, bool cells, bool lineBreaks, std::span<const unsigned char> quotesDoubled);
    [[nodiscard]] bool IsInMarkedText(std::string_view field) const;
    CsvReader::Record UndoDoubled(CsvReader::Record fields, std::span<const unsigned char> quotesDoubled);
    [[nodiscard]] Need LookAt(std::string_view field);
    void AppendText(std::string_view field, bool lineBreaks);

    TableRows& m_pages;
    std::string m_inputName;
    bool m_markup;
    bool m_header = true;
    bool m_mayNeedEscaping = true;
    std::string_view m_marked;
    const std::uint64_t* m_marks = nullptr;
    std::size_t m_columns = 0;
    std::uint64_t m_firstLine = 0;  // the line the first record begins on
    std::uint64_t m_dataRows = 0;
    std::string m_error;
    // Reused for every record, so that escaping allocates nothing once they are large enough.
    std::unique_ptr<char[]> m_escaped;  // room for a record's escaped texts
    std::size_t m_escapedRoom = 0;
    std::string m_aside;   // a text escaped in full (with a "#", a mail link, line breaks)
    std::string m_undone;  // texts whose quotes were written twice, with them undone
    std::vector<std::string_view> m_undoneFields;
    std::vector<std::string_view> m_texts;
    std::vector<Need> m_needs;
    std::vector<std::uint64_t> m_ownMarks;  // of the fields that lie outside the reader's chunk
    std::vector<std::size_t> m_ownMarkAt;   // where each field's marks begin, for OwnMarkedText
};
