// TableRows: where the rows of a table go, so that one reader of a table can feed any of them.
#pragma once

#include "DelimitedLines.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

/// Takes a table's header row and then its data rows, as `Quorvel` takes them.
class TableRows {
public:
    virtual ~TableRows() = default;

    /// Whether a cell text in angle brackets becomes a mail link on the way (it does unless said
    /// otherwise). Set before the first row.
    virtual void SetMailLinks(bool enabled) = 0;
    /// Takes the header row of `count` cells. Returns the number of header cells, 0 on a failure.
    virtual int AddHeadlineRow(int count, std::span<const std::string_view> titles) = 0;
    /// Takes a data row. Returns the number of cells, 0 when the row could not be taken.
    virtual int AddCellRow(std::span<const std::string_view> cells) = 0;
    /// Whether the target takes data rows whose texts are in its page's bytes already
    /// (`AddConvertedCellRow`): a target that writes classic pages does. None does by default.
    [[nodiscard]] virtual bool TakesConvertedRows() const { return false; }
    /// Takes a data row whose texts are a classic page's bytes already (see
    /// `QuorvelWriter::AddConvertedCellRow`), copied as they are, with no mail links. Only for a
    /// target that `TakesConvertedRows`; any other refuses the row and returns 0.
    virtual int AddConvertedCellRow(std::span<const std::string_view> cells)
    {
        (void)cells;
        return 0;
    }
    /// Takes the `rows` data rows of `lines`: each line, ending in LF, is one row of the texts
    /// between its `delimiter`s, each as many as the header row has or fewer. A target that can
    /// take such lines faster than row by row does; by default they go row by row. Returns false
    /// when a row could not be taken.
    virtual bool AddDelimitedRows(std::string_view lines, std::size_t rows, char delimiter)
    {
        std::vector<std::string_view> cells;
        for (std::size_t row = 0; row < rows; ++row) {
            const std::size_t end = lines.find('\n');
            delimited_lines::Split(lines.substr(0, end), delimiter, cells);
            if (AddCellRow(cells) == 0)
                return false;
            lines.remove_prefix(end + 1);
        }
        return true;
    }
    /// Room of at least `bytes` bytes for the texts of the next row, valid until that row is
    /// added: a row whose texts lie there one after another from its start is taken without a
    /// copy. Null when the target keeps no such room (by default), or has none that large.
    virtual char* RoomForNextRow(std::size_t bytes)
    {
        static_cast<void>(bytes);
        return nullptr;
    }
};
