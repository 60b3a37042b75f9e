// TableRows: where the rows of a table go, so that one reader of a table can feed any of them.
#pragma once

#include <span>
#include <string_view>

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
};
