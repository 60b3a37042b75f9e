// ConvertedRows: a classic page's data rows converted into its bytes before they reach it, with
// the vector form of the conversion, on the thread that writes the page.
#pragma once

#include "TableRows.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

/// Passes every row on to `target`; where the target takes rows converted already (a classic
/// page, see `TableRows::TakesConvertedRows`) and no mail links are made, each data row's texts
/// are converted here (`latin1_vector::ConvertInto`) and given to `AddConvertedCellRow`. Its page
/// is byte for byte the one the target writes of the rows as they came. A row of more than
/// `kMostConvertedText` bytes of text goes as it is, for the target to convert in pieces: its
/// conversion here would take memory in proportion to it.
///
///     ConvertedRows converted(pages);
///     CsvTable table(converted, ...);  // or a RowPipe onto `converted`, drained on the writing thread
class ConvertedRows final : public TableRows {
public:
    /// The most bytes of text of a row that is converted here.
    static constexpr std::size_t kMostConvertedText = 64 * 1024;
    /// The most bytes of room for the next row that is kept here.
    static constexpr std::size_t kMostRoomForNextRow = 64 * 1024;

    explicit ConvertedRows(TableRows& target);

    void SetMailLinks(bool enabled) override;
    /// The header row goes as it is; whether data rows are converted is settled here, once the
    /// target's kind of page is.
    int AddHeadlineRow(int count, std::span<const std::string_view> titles) override;
    int AddCellRow(std::span<const std::string_view> cells) override;
    /// Lines all of ASCII, which the conversion keeps as they are, go to the target as lines;
    /// others row by row, converted.
    bool AddDelimitedRows(std::string_view lines, std::size_t rows, char delimiter) override;
    /// Where data rows are converted, room kept here (up to `kMostRoomForNextRow` bytes): a row
    /// whose texts lie one after another, as they do there, is converted in one go. Else the
    /// target's room.
    char* RoomForNextRow(std::size_t bytes) override;

private:
    TableRows& m_target;
    bool m_mailLinks = true;
    bool m_convert = false;
    std::unique_ptr<char[]> m_room;  // the converted texts of one row
    std::size_t m_roomSize = 0;
    std::vector<std::string_view> m_converted;
    std::unique_ptr<char[]> m_nextRow;  // the room for the texts of the next row
    std::size_t m_nextRowSize = 0;
    std::vector<std::size_t> m_ends;  // where each text ends in the row's, and in its conversion
    std::vector<std::size_t> m_convertedEnds;

    // The row's texts converted in one go, if they lie one after another; false if they do not,
    // or cannot be told apart so.
    bool ConvertInOneGo(std::span<const std::string_view> cells, std::size_t total);
};
