// ConvertedRows hands a target that takes converted rows each data row's texts as the classic
// page's conversion makes them, and every other row, and every row of any other target, as given.
#include "ConvertedRows.h"
#include "Latin1Encoding.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// Keeps every row it is given, and how: as given, converted, or as lines.
class Recorder final : public TableRows {
public:
    explicit Recorder(bool takesConverted)
        : m_takesConverted(takesConverted)
    { }
    void SetMailLinks(bool enabled) override { mailLinks = enabled; }
    // Rows are stored with a tag in front, so a single vector records both the order of the calls
    // and the way each row arrived, and a test can compare it with one list. The count is handed
    // back unchanged, which lets tests check the value ConvertedRows returns.
    int AddHeadlineRow(int count, std::span<const std::string_view> titles) override
    {
        rows.push_back("header:" + Joined(titles));
        return count;
    }
    int AddCellRow(std::span<const std::string_view> cells) override
    {
        rows.push_back("given:" + Joined(cells));
        return static_cast<int>(cells.size());
    }
    [[nodiscard]] bool TakesConvertedRows() const override { return m_takesConverted; }
    int AddConvertedCellRow(std::span<const std::string_view> cells) override
    {
        rows.push_back("converted:" + Joined(cells));
        return static_cast<int>(cells.size());
    }
    // The delimiter lands between the count and the text, so two comma-separated lines are stored
    // as "lines:2," followed by the lines with their line ends. The block stays one entry however
    // many lines it holds.
    bool AddDelimitedRows(std::string_view lines, std::size_t count, char delimiter) override
    {
        rows.push_back("lines:" + std::to_string(count) + delimiter + std::string(lines));
        return true;
    }
    // Closes each text with a bar instead of placing bars between texts, so empty texts still
    // show: two of them give "||", while a row without texts gives an empty string. Tests build
    // their expected values with it too.
    static std::string Joined(std::span<const std::string_view> cells)
    {
        std::string joined;
        for (const std::string_view cell : cells)
            joined.append(cell).append("|");
        return joined;
    }
    // Lends the fixed 16 bytes or refuses with null, so a request for 17 is refused. The string
    // keeps its size and therefore its address, which is how tests tell by pointer whose room they
    // were given.
    char* RoomForNextRow(std::size_t bytes) override { return bytes <= room.size() ? room.data() : nullptr; }
    bool mailLinks = true;
    std::vector<std::string> rows;
    std::string room = std::string(16, '\0');

private:
    bool m_takesConverted;
};

// Sizes the buffer for the greatest growth first, because ConvertInto gets a pointer to write to
// but no length, then cuts it at the end pointer returned. The bytes C3 A9 shrink to the single
// byte E9, while CE B1 has no Latin-1 byte and grows to a six-character numeric reference.
std::string Latin1(std::string_view utf8)
{
    std::string out(utf8.size() * latin1::kMostBytesPerByte, '\0');
    out.resize(static_cast<std::size_t>(latin1::ConvertInto(out.data(), utf8) - out.data()));
    return out;
}

}  // namespace

TEST(ConvertedRows, EachRowGoesConvertedOnlyWhereTheTargetTakesItAndNoMailLinksAreMade)
{
    // Mixes characters that fit in Latin-1, an empty text, a three-byte character next to
    // something like a mail address and a stray FF byte, and a long text whose last character does
    // not fit.
    const Row cells = {"\xC3\xA9t\xC3\xA9", "", "\xE4\xB8\xAD<a@b>\xFF", std::string(300, 'x') + "\xCE\xB1"};
    const std::vector<std::string_view> views(cells.begin(), cells.end());
    const std::string_view titles[] = {"T\xC3\xA9"};
    const std::string asciiLines = "a,b\nc,d\n";
    // Unlike the ASCII lines, which reach every target as one block, these hold characters that
    // need converting. For the converting target they are split into rows and fields, so this one
    // call leaves two entries there and that case expects five entries from four calls.
    const std::string lines = "\xC3\xA9,b\nc,\xCE\xB1\n";
    std::string converted;
    for (const std::string& cell : cells)
        converted += Latin1(cell) + "|";
    struct Case {
        const char* name;
        bool takesConverted;
        bool mailLinks;
        std::vector<std::string> expected;
    } cases[] = {
        {"a classic page without mail links", true, false,
            {"header:T\xC3\xA9|", "converted:" + converted, "lines:2," + asciiLines, "converted:\xE9|b|",
                "converted:c|&#945;|"}},
        {"with mail links", true, true,
            {"header:T\xC3\xA9|", "given:" + Recorder::Joined(views), "lines:2," + asciiLines, "lines:2," + lines}},
        {"a target that takes no converted rows", false, false,
            {"header:T\xC3\xA9|", "given:" + Recorder::Joined(views), "lines:2," + asciiLines, "lines:2," + lines}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder target(c.takesConverted);
        ConvertedRows rows(target);
        // The recorder starts with mail links on, so the cases that turn them off hold only if
        // ConvertedRows forwards the setting.
        rows.SetMailLinks(c.mailLinks);
        EXPECT_EQ(target.mailLinks, c.mailLinks);
        EXPECT_EQ(rows.AddHeadlineRow(1, titles), 1);
        EXPECT_EQ(rows.AddCellRow(views), 4);
        EXPECT_TRUE(rows.AddDelimitedRows(asciiLines, 2, ','));
        EXPECT_TRUE(rows.AddDelimitedRows(lines, 2, ','));
        EXPECT_EQ(target.rows, c.expected);
    }
}

// The limit counts the texts of a row together: two halves still go converted, while a slightly
// longer second text sends the whole row as given, first half included.
TEST(ConvertedRows, ARowOfLongTextsGoesAsGivenForTheTargetToConvertInPieces)
{
    // Converted here, a field of a GiB would take a GiB or four more of memory.
    const std::string half(ConvertedRows::kMostConvertedText / 2, 'x');
    const std::string_view titles[] = {"a", "b"};
    struct Case {
        const char* name;
        std::string last;
        const char* how;
    } cases[] = {
        {"at the limit", half, "converted:"},
        {"one byte beyond it", half + "\xC3\xA9", "given:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder target(true);
        ConvertedRows rows(target);
        rows.SetMailLinks(false);
        ASSERT_EQ(rows.AddHeadlineRow(2, titles), 2);
        const std::string_view cells[] = {half, c.last};
        EXPECT_EQ(rows.AddCellRow(cells), 2);
        ASSERT_EQ(target.rows.size(), 2u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The message is cut to 12 characters because the row is as long as the limit
        // allows.
        EXPECT_EQ(target.rows[1].rfind(c.how, 0), 0u) << target.rows[1].substr(0, 12);
    }
}

// Takes the steps of a caller that avoids a copy of its own: ask for room for the row's total
// bytes, write the texts there, then hand over views of them. The outcome has to equal converting
// each text by itself.
TEST(ConvertedRows, ARowWrittenInTheRoomKeptForItGoesAsTheSameRowGivenElsewhere)
{
    struct Case {
        const char* name;
        Row cells;
    } cases[] = {
        {"characters of every length",
            {"\xC3\xA9t\xC3\xA9", "", "\xE4\xB8\xAD x", std::string(100, 'y') + "\xCE\xB1", "\xF0\x9F\x98\x80", "z"}},
        {"a long row", {std::string(3000, 'a') + "\xD0\x96", "\xC2\x85", std::string(500, 'b') + "\xE2\x82\xAC"}},
        {"a character cut between two texts",
            {"a\xC3",
                "\xA9"
                "b",
                "c"}},
        {"bytes of no character at the ends", {"\xFF", "\xE4\xB8", "\xAD", ""}},
        {"empty texts only", {"", ""}},
    };
    const std::string_view titles[] = {"a"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder target(true);
        ConvertedRows rows(target);
        rows.SetMailLinks(false);
        ASSERT_EQ(rows.AddHeadlineRow(1, titles), 1);
        std::size_t total = 0;
        std::string expected = "converted:";
        for (const std::string& cell : c.cells) {
            total += cell.size();
            expected += Latin1(cell) + "|";
        }
        // Asked for after the header row, since before it the room comes from the target. The row
        // of empty texts asks for 0 bytes and must still get a pointer that is not null.
        char* out = rows.RoomForNextRow(total);
        ASSERT_NE(out, nullptr);
        std::vector<std::string_view> views;
        for (const std::string& cell : c.cells) {
            // The texts lie back to back with nothing between them. In the cut character case C3
            // and A9 thus become neighbours in memory, yet they belong to two texts and must not
            // be converted as one character.
            std::copy(cell.begin(), cell.end(), out);
            views.emplace_back(out, cell.size());
            out += cell.size();
        }
        EXPECT_EQ(rows.AddCellRow(views), static_cast<int>(views.size()));
        ASSERT_EQ(target.rows.size(), 2u);
        EXPECT_EQ(target.rows[1], expected);
    }
}

TEST(ConvertedRows, RoomForTheNextRowIsKeptHereOnlyWhereRowsAreConvertedAndUpToItsLimit)
{
    const std::string_view titles[] = {"a"};
    struct Case {
        const char* name;
        bool takesConverted;
        bool mailLinks;
        bool keptHere;
    } cases[] = {
        {"a classic page without mail links", true, false, true},
        {"with mail links", true, true, false},
        {"a target that takes no converted rows", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder target(c.takesConverted);
        ConvertedRows rows(target);
        rows.SetMailLinks(c.mailLinks);
        // Even a converting target's own room is lent until the header row has been added.
        EXPECT_EQ(rows.RoomForNextRow(8), target.room.data()) << "before the header row";
        ASSERT_EQ(rows.AddHeadlineRow(1, titles), 1);
        if (!c.keptHere) {
            EXPECT_EQ(rows.RoomForNextRow(8), target.room.data());
            EXPECT_EQ(rows.RoomForNextRow(target.room.size() + 1), nullptr);
            continue;
        }
        // The limit itself is still granted, and one byte more gives null.
        char* const room = rows.RoomForNextRow(ConvertedRows::kMostRoomForNextRow);
        ASSERT_NE(room, nullptr);
        EXPECT_NE(room, target.room.data());
        std::fill(room, room + ConvertedRows::kMostRoomForNextRow, 'x');  // all of it may be written
        EXPECT_EQ(rows.RoomForNextRow(ConvertedRows::kMostRoomForNextRow + 1), nullptr);
    }
}
