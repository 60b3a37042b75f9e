// DemoPage: the demo table page's fixed texts and rows, one definition for every maker of it.
#pragma once

#include "CString.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

/// The demo page's contents: the create-page command builds it with `Quorvel`, quorvel-page
/// streams it, and both take every text from here so that their pages cannot drift apart.
///
///     const DemoTable table = SettleDemoTable("3", "1000");
///     Quorvel page(CString(demo_page::kTitle), ...);
///     AddDemoTable(page, table);
namespace demo_page {

inline constexpr std::string_view kTitle = "Test HTML table";
inline constexpr std::string_view kAuthor = "Author's name";
inline constexpr std::string_view kCaption = "Test Table";
inline constexpr std::string_view kBannerText = "Scrolling text for your messages.....";
inline constexpr std::string_view kLink = "https://example.org/";
inline constexpr std::string_view kLinkText = "Link to a cewl site";
inline constexpr std::string_view kBkColor = "#C0C0C0";
inline constexpr std::string_view kTextColor = "#000000";
inline constexpr int kMaxColumns = 5;
inline constexpr std::array<std::string_view, kMaxColumns> kColumnTitles
    = {"Column 1", "Column 2", "Column 3", "Column 4", "Column 5"};
/// Every cell of data row n reads "Row n"; this is the text before the number.
inline constexpr std::string_view kRowPrefix = "Row ";
/// The row count that a field of 0 or less settles on.
inline constexpr int kFallbackRows = 30;

}  // namespace demo_page

/// The field text as a number: leading white space, one optional sign, decimal digits; past the
/// 32-bit range it saturates, and no digits give 0.
[[nodiscard]] int ParseCount(const CString& text);

/// The table the dialog's fields settle on.
struct DemoTable {
    int columns = demo_page::kMaxColumns;  ///< 1 to 5
    int rows = demo_page::kFallbackRows;   ///< at least 1
};

/// The counts for the field texts, as the dialog reads them: a column count outside 1 to 5
/// becomes 5, a row count of 0 or less becomes 30.
[[nodiscard]] DemoTable SettleDemoTable(const CString& columnText, const CString& rowText);

/// The texts "Row 1", "Row 2", ... one after another, counted up in place without formatting.
class DemoRowText {
public:
    /// The text of the next row, valid until the next call.
    std::string_view Next();

private:
    // "Row " and the decimal digits of the last number, up to ten.
    std::array<char, 16> m_text{'R', 'o', 'w', ' ', '0'};
    std::size_t m_end = 5;
};

/// Adds the demo table to `page`, a `Quorvel` or anything with its `AddHeadlineRow` and
/// `AddCellRow` for spans: the header row of the column titles, then one row per number, every
/// cell of row n "Row n". Stops early when `AddCellRow` returns 0 (a writer that failed).
template <class Page> void AddDemoTable(Page& page, const DemoTable& table)
{
    const auto count = static_cast<std::size_t>(table.columns);
    page.AddHeadlineRow(table.columns, std::span<const std::string_view>(demo_page::kColumnTitles.data(), count));
    std::array<std::string_view, demo_page::kMaxColumns> cells{};
    DemoRowText text;
    // Counted without passing `rows`, which may be INT_MAX.
    for (int number = 1;; ++number) {
        cells.fill(text.Next());
        if (page.AddCellRow(std::span<const std::string_view>(cells.data(), count)) == 0 || number == table.rows)
            break;
    }
}

/// `AddDemoTable` for a page that takes its rows as lines of texts between commas, many at once
/// (`AddDelimitedRows(lines, rows, delimiter)`, as `TableRows` has it): the same rows. Stops early
/// when that returns false.
template <class Page> void AddDemoTableAsLines(Page& page, const DemoTable& table)
{
    const auto count = static_cast<std::size_t>(table.columns);
    page.AddHeadlineRow(table.columns, std::span<const std::string_view>(demo_page::kColumnTitles.data(), count));
    constexpr std::size_t kLinesBytes = 64 * 1024;
    constexpr std::size_t kCellRoom = 16;  // a cell's text, at most "Row " and ten digits, and what follows it
    std::string lines(kLinesBytes + demo_page::kMaxColumns * kCellRoom, '\0');
    std::size_t used = 0;
    std::size_t rows = 0;
    DemoRowText text;
    // Counted without passing `rows`, which may be INT_MAX.
    for (int number = 1;; ++number) {
        // Each cell goes in as a copy of 16 bytes, of which the next cell or the line's end
        // overwrites what is not the cell's.
        const std::string_view cell = text.Next();
        std::array<char, kCellRoom> room{};
        std::memcpy(room.data(), cell.data(), cell.size());
        room[cell.size()] = ',';
        for (std::size_t i = 0; i < count; ++i) {
            std::memcpy(lines.data() + used, room.data(), kCellRoom);
            used += cell.size() + 1;
        }
        lines[used - 1] = '\n';
        ++rows;
        const bool last = number == table.rows;
        if (last || used >= kLinesBytes) {
            if (!page.AddDelimitedRows(std::string_view(lines.data(), used), rows, ',') || last)
                break;
            used = 0;
            rows = 0;
        }
    }
}
