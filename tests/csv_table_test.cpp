#include "CsvTable.h"

#include "PageFixture.h"
#include "SystemMemory.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

Quorvel EmptyPage()
{
    return MakePage("T", "", "C", "", "", "", "#FFFFFF", "#000000");
}

bool Add(CsvTable& table, std::vector<std::string_view> fields, std::uint64_t line)
{
    return table.Add(fields, line);
}

}  // namespace

TEST(CsvTable, StopsOnceThePageOutgrowsTheMemoryLimit)
{
    Quorvel page = EmptyPage();
    CsvTable table(page, "in.csv", false, 2000);
    ASSERT_TRUE(Add(table, {"a", "b"}, 1));
    std::uint64_t line = 2;
    while (Add(table, {"1", "2"}, line))
        ++line;
    EXPECT_GT(page.GetDocument().GetLength(), 2000);
    EXPECT_LT(page.GetDocument().GetLength(), 2000 + 200);  // the row that crossed it, no more
    EXPECT_EQ(table.GetError(),
        "The page is too large for this machine: at in.csv line " + std::to_string(line)
            + " it has outgrown the 2.0 kB of memory available");
    EXPECT_EQ(table.GetDataRows(), line - 1);
}

TEST(CsvTable, LongRecordIsRefusedAndAddsNothing)
{
    Quorvel page = EmptyPage();
    CsvTable table(page, "x.csv", false, UINT64_MAX);
    ASSERT_TRUE(Add(table, {"a", "b"}, 1));
    ASSERT_TRUE(Add(table, {"1"}, 2));
    const std::string before(page.GetDocument().View());
    EXPECT_FALSE(Add(table, {"1", "2", "3"}, 7));
    EXPECT_EQ(page.GetDocument().View(), before);
    EXPECT_EQ(table.GetError(), "x.csv line 7 has 3 fields, more than the 2 columns of the header");
    EXPECT_EQ(table.GetDataRows(), 1u);
}

TEST(CsvTable, SizesReadInDecimalUnits)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "1.0 kB"},
        {1949, "1.9 kB"},
        {999949, "999.9 kB"},
        {999950, "1.0 MB"},
        {377445624, "377.4 MB"},
        {UINT64_MAX, "18.4 EB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ByteSizeText(c.bytes), c.text);
    }
}
