#include "PageFixture.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kOld = "the old file";

Quorvel PageOfRows(int rows)
{
    Quorvel page = MakePage("T", "A", "C", "", "L", "LT", "#C0C0C0", "#000000");
    page.AddHeadlineRow(2, "H1", "H2");
    for (int n = 0; n < rows; ++n)
        page.AddCellRow("cell", "cell");
    return page;
}

// The whole page a fresh object of `rows` rows writes, for comparing files with.
std::string ExpectedBytes(int rows)
{
    Quorvel page = PageOfRows(rows);
    return std::string(page.GetDocument().View()) + std::string(page.GetFooter().View());
}

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat info { };
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Runs `body` in a child process, as an unprivileged user when we are root, since permission
// bits stop nothing for root. The child's exit status is `body`'s result.
int InChild(const fs::path& folder, const std::function<int()>& body, bool unprivileged = true)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (unprivileged && geteuid() == 0) {
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                lchown(entry.path().c_str(), 65534, 65534);
            if (chown(folder.c_str(), 65534, 65534) != 0)
                _exit(98);
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(99);
        }
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace

TEST(WriteToFile, FailuresKeepTheOldFileAndSayWhy)
{
    struct Case {
        const char* name;
        std::function<std::string(const fs::path&)> prepare;  // returns the name to write
        std::errc expected;
    } cases[] = {
        {"missing folder", [](const fs::path& f) { return (f / "missing" / "page.html").string(); },
            std::errc::no_such_file_or_directory},
        {"a folder",
            [](const fs::path& f) {
                fs::create_directory(f / "page.html");
                return (f / "page.html").string();
            },
            std::errc::is_a_directory},
        {"empty name", [](const fs::path&) { return std::string(); }, std::errc::no_such_file_or_directory},
        {"full device", [](const fs::path&) { return std::string("/dev/full"); }, std::errc::no_space_on_device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteFile(folder / "other.txt", kOld);
        const std::string name = c.prepare(folder.Path());
        if (name == "/dev/full" && !fs::is_character_file(name)) {
            ADD_FAILURE() << "/dev/full is not the full device on this machine; something replaced it";
            continue;
        }
        const auto before = Entries(folder.Path());
        Quorvel page = PageOfRows(3);
        EXPECT_FALSE(page.WriteToFile(name));
        EXPECT_EQ(page.GetLastWriteError(), std::make_error_code(c.expected));
        EXPECT_EQ(Entries(folder.Path()), before);
        EXPECT_EQ(ReadFile(folder / "other.txt"), kOld);
    }
}

TEST(WriteToFile, ReadOnlyFileIsRefusedAndKept)
{
    TempFolder folder;
    const fs::path target = folder / "page.html";
    WriteFile(target, kOld);
    chmod(target.c_str(), 0444);
    const int result = InChild(folder.Path(), [&] {
        Quorvel page = PageOfRows(1);
        if (page.WriteToFile(target.string()))
            return 1;
        return page.GetLastWriteError() == std::errc::permission_denied ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});
}

TEST(WriteToFile, ReadOnlyFolderWritesAnExistingFileInPlaceAndRefusesANewOne)
{
    TempFolder folder;
    const fs::path existing = folder / "page.html";
    WriteFile(existing, kOld);
    const int result = InChild(folder.Path(), [&] {
        chmod(existing.c_str(), 0644);
        chmod(folder.Path().c_str(), 0555);
        Quorvel page = PageOfRows(2);
        if (!page.WriteToFile(existing.string()))
            return 1;
        Quorvel other = PageOfRows(2);
        if (other.WriteToFile((folder / "new.html").string()))
            return 2;
        return other.GetLastWriteError() == std::errc::permission_denied ? 0 : 3;
    });
    chmod(folder.Path().c_str(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(existing), ExpectedBytes(2));
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});
}

TEST(WriteToFile, OutputThatFailsHalfWayLeavesTheOldFile)
{
    TempFolder folder;
    const fs::path target = folder / "page.html";
    WriteFile(target, kOld);
    const int result = InChild(
        folder.Path(),
        [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            Quorvel page = PageOfRows(1000);
            if (page.WriteToFile(target.string()))
                return 1;
            return page.GetLastWriteError() == std::errc::file_too_large ? 0 : 2;
        },
        false);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});
}

TEST(WriteToFile, ReplacesAFileAndKeepsItsPermissionBits)
{
    TempFolder folder;
    const fs::path target = folder / "page.html";
    WriteFile(target, kOld);
    chmod(target.c_str(), 0604);
    Quorvel page = PageOfRows(2);
    ASSERT_TRUE(page.WriteToFile(target.string()));
    EXPECT_EQ(ReadFile(target), ExpectedBytes(2));
    EXPECT_EQ(ModeOf(target), 0604u);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});
}

TEST(WriteToFile, NewFileGetsTheUmaskOf0666)
{
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        TempFolder folder;
        const mode_t previous = umask(mask);
        Quorvel page = PageOfRows(1);
        EXPECT_TRUE(page.WriteToFile((folder / "new.html").string()));
        umask(previous);
        EXPECT_EQ(ModeOf(folder / "new.html"), 0666u & ~mask);
    }
}

TEST(WriteToFile, SymbolicLinkWritesItsTargetAndStaysALink)
{
    TempFolder folder;
    fs::create_directory(folder / "real");
    WriteFile(folder / "real" / "page.html", kOld);
    fs::create_symlink("real/page.html", folder / "link.html");
    fs::create_symlink("link.html", folder / "chain.html");
    fs::create_symlink("real/absent.html", folder / "dangling.html");
    Quorvel page = PageOfRows(1);
    ASSERT_TRUE(page.WriteToFile((folder / "chain.html").string()));
    EXPECT_TRUE(fs::is_symlink(folder / "link.html"));
    EXPECT_TRUE(fs::is_symlink(folder / "chain.html"));
    EXPECT_EQ(ReadFile(folder / "real" / "page.html"), ExpectedBytes(1));
    Quorvel other = PageOfRows(1);
    ASSERT_TRUE(other.WriteToFile((folder / "dangling.html").string()));
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.html"));
    EXPECT_EQ(ReadFile(folder / "real" / "absent.html"), ExpectedBytes(1));
}

TEST(WriteToFile, DevicesAndPipesAreWrittenInPlace)
{
    Quorvel page = PageOfRows(1);
    EXPECT_TRUE(page.WriteToFile("/dev/null"));

    TempFolder folder;
    const fs::path fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadFile(fifo); });
    Quorvel piped = PageOfRows(500);
    EXPECT_TRUE(piped.WriteToFile(fifo.string()));
    reader.join();
    EXPECT_EQ(received, ExpectedBytes(500));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(WriteToDescriptor, WritesThePageAndReportsAClosedOne)
{
    TempFolder folder;
    const fs::path path = folder / "out.html";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    Quorvel page = PageOfRows(3);
    EXPECT_TRUE(page.WriteToDescriptor(fd));
    close(fd);
    EXPECT_EQ(ReadFile(path), ExpectedBytes(3));
    Quorvel other = PageOfRows(1);
    EXPECT_FALSE(other.WriteToDescriptor(fd));
    EXPECT_EQ(other.GetLastWriteError(), std::errc::bad_file_descriptor);
}
