// ModernPage: the modern style's page, written to a stream buffer as its rows come.
#pragma once

#include "COleDateTime.h"
#include "DataBlock.h"
#include "StreamBuffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Writes an HTML5 page in UTF-8 of the same texts as the classic page (see PageStyle.h): the
/// head with its style sheet and a Content-Security-Policy that allows only the page's own style
/// and script by their hashes, the table, the footer, and the script at the end. The first
/// `modern_templates::kTableRows` data rows are table rows; later ones go into data blocks
/// (DataBlock.h). After the rows, a small JSON block tells the script the row counts, which
/// columns are numeric (every non-blank cell a number, `modern_text::IsNumber`) and what the data
/// blocks need; so the writer keeps one flag pair per column and nothing per row.
///
/// Texts are markup, as the classic page takes them, made safe to hold (`modern_text::PutText`);
/// the footer's link goes in only when `modern_text::IsSafeLink` accepts it, else its text alone.
class ModernPage {
public:
    /// The texts of the page, as `QuorvelWriter` takes them.
    struct Texts {
        std::string_view title, author, caption, scrollText, link, linkText, bkColor, textColor;
    };
    ModernPage(const Texts& texts, const COleDateTime& moment);

    /// Writes the head, the start of the table and its header row of `titles.size()` cells.
    void WriteHead(StreamBuffer& out, std::span<const std::string_view> titles);
    /// Writes a data row of as many cells as the header row has.
    void WriteRow(StreamBuffer& out, std::span<const std::string_view> cells);
    /// Writes data rows given as lines, each ending in LF, whose cells are the texts between
    /// `delimiter`s, as `WriteRow` writes them, for as long as that is a copy of each line into a
    /// data block (see `data_block::PutPlainRow`): of as many fields as the header row has cells,
    /// below the table rows. Returns the bytes of the lines written; the row at that point, if
    /// any, is for `WriteRow`.
    std::size_t WritePlainRows(StreamBuffer& out, std::string_view lines, char delimiter);
    /// Writes the rest of the page; the head too when there was no header row.
    void WriteEnd(StreamBuffer& out);

private:
    struct ColumnKind {
        bool anyNumber = false;
        bool onlyNumbers = true;
    };
    void Classify(std::span<const std::string_view> cells);
    void WriteTableRow(StreamBuffer& out, std::span<const std::string_view> cells);
    void WriteDataRow(StreamBuffer& out, std::span<const std::string_view> cells);
    void StartBlockFor(StreamBuffer& out, std::size_t rowBytes);
    void WriteLong(StreamBuffer& out, std::string_view text, bool field);
    void EndTableBody(StreamBuffer& out);
    [[nodiscard]] std::string Facts() const;

    std::string m_head;  // up to the caption's end
    std::string m_footer;
    std::string m_style;
    bool m_headWritten = false;
    bool m_inBlock = false;
    bool m_bodyEnded = false;
    std::size_t m_columns = 0;
    std::uint64_t m_rows = 0;
    std::size_t m_blockBytes = 0;
    std::vector<ColumnKind> m_kinds;
    std::size_t m_mayBeNumeric = 0;  // columns whose kind a later cell may still change
    data_block::Needs m_needs;
    std::string m_scratch;                  // a field too large for the buffer's room
    std::vector<std::string_view> m_cells;  // a plain row's cells, while a column may be numeric
};
