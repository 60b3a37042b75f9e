// ConvertedRows hands a target that takes converted rows each data row's texts as the classic
// page's conversion makes them, and every other row, and every row of any other target, as given.
#include "ConvertedRows.h"
#include "Latin1Encoding.h"

#include <gtest/gtest.h>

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
    bool AddDelimitedRows(std::string_view lines, std::size_t count, char delimiter) override
    {
        rows.push_back("lines:" + std::to_string(count) + delimiter + std::string(lines));
        return true;
    }
    static std::string Joined(std::span<const std::string_view> cells)
    {
        std::string joined;
        for (const std::string_view cell : cells)
            joined.append(cell).append("|");
        return joined;
    }
    bool mailLinks = true;
    std::vector<std::string> rows;

private:
    bool m_takesConverted;
};

std::string Latin1(std::string_view utf8)
{
    std::string out(utf8.size() * latin1::kMostBytesPerByte, '\0');
    out.resize(static_cast<std::size_t>(latin1::ConvertInto(out.data(), utf8) - out.data()));
    return out;
}

}  // namespace

TEST(ConvertedRows, EachRowGoesConvertedOnlyWhereTheTargetTakesItAndNoMailLinksAreMade)
{
    const Row cells = {"\xC3\xA9t\xC3\xA9", "", "\xE4\xB8\xAD<a@b>\xFF", std::string(300, 'x') + "\xCE\xB1"};
    const std::vector<std::string_view> views(cells.begin(), cells.end());
    const std::string_view titles[] = {"T\xC3\xA9"};
    const std::string asciiLines = "a,b\nc,d\n";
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
        rows.SetMailLinks(c.mailLinks);
        EXPECT_EQ(target.mailLinks, c.mailLinks);
        EXPECT_EQ(rows.AddHeadlineRow(1, titles), 1);
        EXPECT_EQ(rows.AddCellRow(views), 4);
        EXPECT_TRUE(rows.AddDelimitedRows(asciiLines, 2, ','));
        EXPECT_TRUE(rows.AddDelimitedRows(lines, 2, ','));
        EXPECT_EQ(target.rows, c.expected);
    }
}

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
        EXPECT_EQ(target.rows[1].rfind(c.how, 0), 0u) << target.rows[1].substr(0, 12);
    }
}
