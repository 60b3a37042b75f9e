// Page sets on Windows: committed as one, and a commit that fails half-way puts every old page
// back, with nothing of the set's own left in the folder.
#include "PageFixture.h"
#include "PageNavigation.h"
#include "PageSetFiles.h"
#include "SafeFileWriter.h"
#include "Utf8Path.h"

#include <algorithm>

#include <windows.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(Utf8FromPath(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Writes `count` pages through `files`, each holding its number and `text`; false when a step failed.
bool WriteSet(PageSetFiles& files, std::uint64_t count, const std::string& text)
{
    if (!files.Begin())
        return false;
    for (std::uint64_t number = 1; number <= count; ++number) {
        const int fd = files.Open(number);
        if (fd < 0 || WriteAll(fd, text + std::to_string(number)) || !files.Finish(number))
            return false;
    }
    return true;
}

}  // namespace

TEST(WindowsPageSet, ReplacesTheSetAndRemovesTheOlderLongerOne)
{
    TempFolder folder;
    const std::string first = Utf8FromPath(folder / "set.html");
    {
        PageSetFiles files(first, 4);
        ASSERT_TRUE(WriteSet(files, 4, "old ")) << files.GetError().message();
        ASSERT_TRUE(files.Commit()) << files.GetError().message();
    }
    PageSetFiles files(first, 2);
    ASSERT_TRUE(WriteSet(files, 2, "new ")) << files.GetError().message();
    ASSERT_TRUE(files.Commit()) << files.GetError().message();
    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"set-2.html", "set.html"}));
    EXPECT_EQ(ReadFile(folder / "set.html"), "new 1");
    EXPECT_EQ(ReadFile(folder / "set-2.html"), "new 2");
    EXPECT_EQ(GetFileAttributesW((folder / "set.html").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(WindowsPageSet, ACommitThatFailsHalfWayPutsEveryOldPageBack)
{
    TempFolder folder;
    const std::string first = Utf8FromPath(folder / "set.html");
    {
        PageSetFiles files(first, 3);
        ASSERT_TRUE(WriteSet(files, 3, "old "));
        ASSERT_TRUE(files.Commit());
    }
    const auto before = Entries(folder.Path());
    {
        PageSetFiles files(first, 3);
        ASSERT_TRUE(WriteSet(files, 3, "new "));
        // The first page, put in place last, is opened by another program meanwhile, without
        // sharing: pages 3 and 2 are already replaced when its move fails.
        const HANDLE other = CreateFileW(
            (folder / "set.html").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(files.Commit());
        CloseHandle(other);
        EXPECT_TRUE(files.GetError());
        EXPECT_EQ(files.GetFailedName(), PageFileName(first, 1));
    }
    EXPECT_EQ(Entries(folder.Path()), before);
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(ReadFile(PathFromUtf8(PageFileName(first, number))), "old " + std::to_string(number));
    }
}

TEST(WindowsPageSet, AnAbandonedSetLeavesTheOldPagesAndNothingElse)
{
    TempFolder folder;
    const std::string first = Utf8FromPath(folder / "set.html");
    {
        PageSetFiles files(first, 2);
        ASSERT_TRUE(WriteSet(files, 2, "old "));
        ASSERT_TRUE(files.Commit());
    }
    {
        PageSetFiles files(first, 2);
        ASSERT_TRUE(WriteSet(files, 2, "new "));
    }
    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"set-2.html", "set.html"}));
    EXPECT_EQ(ReadFile(folder / "set.html"), "old 1");
}
