#include "CsvTable.h"

#include "PageFixture.h"
#include "PageSet.h"
#include "SystemMemory.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

bool Add(CsvTable& table, std::vector<std::string_view> fields, std::uint64_t line)
{
    return table.Add(fields, line);
}

}  // namespace

TEST(CsvTable, LongRecordIsRefusedAndAddsNothing)
{
    TempFolder folder;
    const std::string name = (folder / "page.html").string();
    const PageTexts texts{"T", "", "C", "", "", "", "#FFFFFF", "#000000"};
    PageSet pages(name, texts, FixedMoment());
    CsvTable table(pages, "x.csv", false);
    ASSERT_TRUE(Add(table, {"a", "b"}, 1));
    ASSERT_TRUE(Add(table, {"1"}, 2));
    EXPECT_FALSE(Add(table, {"1", "2", "3"}, 7));
    EXPECT_EQ(table.GetError(), "x.csv line 7 has 3 fields, more than the 2 columns of the header");
    EXPECT_EQ(table.GetDataRows(), 1u);
    ASSERT_TRUE(pages.Commit());

    Quorvel expected = MakePage("T", "", "C", "", "", "", "#FFFFFF", "#000000");
    expected.AddHeadlineRow(2, "a", "b");
    expected.AddCellRow("1");
    ASSERT_TRUE(expected.WriteToFile((folder / "expected.html").string()));
    EXPECT_EQ(ReadFile(name), ReadFile(folder / "expected.html"));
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
