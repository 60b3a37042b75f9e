/*
 * Runs ShellOpen with small shell scripts as the opener and checks what they were given, which
 * errors come back and whether child processes remain. The fixture writes a recording script into
 * a temporary folder and names it in QUORVEL_OPENER; a test calls ShellOpen, waits for the record
 * file, and compares the arguments in it. Process states are read from /proc, so the tests need
 * Linux. The environment and the current folder belong to the whole process, so the fixture
 * changes them before each test and puts them back afterwards.
 */
#include "PageFixture.h"
#include "ShellOpen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a recording opener saw: its process id and its arguments after the program name.
struct Record {
    int pid = 0;
    std::vector<std::string> arguments;
};

// A stand-in opener that writes its process id and argument vector to `record`, all at once.
// With `hold`, it then stays running until a file named "release" appears beside the record.
void WriteRecorder(const fs::path& program, const fs::path& record, bool hold = false)
{
    const std::string release = (record.parent_path() / "release").string();
    // The script writes to a ".part" file and renames it in the same folder, so a reader polling
    // for the record never finds it half written. The process id takes the first line; each
    // argument then ends in a zero byte, which no argument can contain, so spaces and newlines
    // survive. The paths stand in single quotes and must not contain one. The hold loop ends by
    // itself after 2000 sleeps of 0.01 s, about 20 seconds, even if no release file comes.
    WriteFile(program,
        "#!/bin/sh\n"
        "printf '%s\\n' \"$$\" > '"
            + record.string()
            + ".part'\n"
              "printf '%s\\0' \"$@\" >> '"
            + record.string()
            + ".part'\n"
              "mv '"
            + record.string() + ".part' '" + record.string() + "'\n"
            + (hold ? "i=0; while [ ! -e '" + release + "' ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done\n"
                    : ""));
    fs::permissions(program, fs::perms::owner_all);
}

// Waits for the opener, which runs on its own, to leave its record; a few seconds at most.
std::optional<Record> AwaitRecord(const fs::path& record)
{
    // 1000 tries, 10 ms apart, make about ten seconds.
    for (int tries = 0; tries < 1000 && !fs::exists(record); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(record))
        return std::nullopt;
    const std::string bytes = ReadFile(record);
    Record result;
    const std::size_t lineEnd = bytes.find('\n');
    result.pid = std::stoi(bytes.substr(0, lineEnd));
    // For "4711\n/x.html\0" the line ends at 4, the argument runs from 5 to the zero byte at 12,
    // and `from` becomes 13, the size, which ends the loop.
    for (std::size_t from = lineEnd + 1; from < bytes.size();) {
        const std::size_t end = bytes.find('\0', from);
        result.arguments.push_back(bytes.substr(from, end - from));
        from = end + 1;
    }
    return result;
}

// The state letter of process `pid` and its parent, or std::nullopt once it is gone.
std::optional<std::pair<char, int>> StateAndParent(int pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The line reads "pid (name) state parent ...". The name may itself hold spaces and
    // parentheses, so the fields are counted from the last ')': in "42 (a) b) S 7 1" the state is
    // two characters after it and the parent starts at four, where atoi stops at the next space.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 4 >= stat.size())
        return std::nullopt;
    return std::pair{stat[nameEnd + 2], std::atoi(stat.c_str() + nameEnd + 4)};
}

// Waits until process `pid` has ended: gone, or a zombie waiting for whoever its parent is.
void AwaitEnd(int pid)
{
    // Gives up after about ten seconds without failing, so the caller's own checks must decide.
    for (int tries = 0; tries < 1000; ++tries) {
        const auto state = StateAndParent(pid);
        if (!state || state->first == 'Z')
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<int> ZombieChildren()
{
    std::vector<int> zombies;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only names made of digits are processes; others, such as "self", would make std::stoi
        // throw.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto state = StateAndParent(std::stoi(name));
        // A process that ended since the folder was listed has no state and is skipped. Zombies of
        // other parents do not count.
        if (state && state->first == 'Z' && state->second == getpid())
            zombies.push_back(std::stoi(name));
    }
    return zombies;
}

class ShellOpenTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Only variables that are set are saved, before the first change to either.
        for (const char* name : {"QUORVEL_OPENER", "PATH"})
            if (const char* value = std::getenv(name))
                m_saved.emplace_back(name, value);
        m_previousFolder = fs::current_path();
        fs::current_path(folder.Path());
        WriteRecorder(recorder, record);
        setenv("QUORVEL_OPENER", recorder.c_str(), 1);
    }
    void TearDown() override
    {
        fs::current_path(m_previousFolder);
        // Removed first, so that the variable ends up unset if it was not set before the test.
        unsetenv("QUORVEL_OPENER");
        for (const auto& [name, value] : m_saved)
            setenv(name.c_str(), value.c_str(), 1);
    }

    // Must stay ahead of `recorder` and `record`, whose initializers use it.
    TempFolder folder;
    const fs::path recorder = folder / "opener";
    const fs::path record = folder / "record";

private:
    std::vector<std::pair<std::string, std::string>> m_saved;
    fs::path m_previousFolder;
};

}  // namespace

TEST_F(ShellOpenTest, PathReachesTheProgramAsOneAbsoluteUnexpandedArgument)
{
    // Asked of the system rather than taken from `folder`, so that it matches even if the
    // temporary folder is reached through a symbolic link.
    const std::string here = fs::current_path().string();
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {"TestTableFile.html", here + "/TestTableFile.html"},
        {"a b 'c' \"d\" $(touch expanded) `touch expanded`; touch expanded.html",
            here + "/a b 'c' \"d\" $(touch expanded) `touch expanded`; touch expanded.html"},
        {"/srv/pages/My Page $HOME.html", "/srv/pages/My Page $HOME.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Without this, AwaitRecord would find the previous case's record at once and not wait for
        // this run.
        fs::remove(record);
        ASSERT_FALSE(ShellOpen(c.path));
        const std::optional<Record> seen = AwaitRecord(record);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->arguments, std::vector<std::string>{c.expected});
        // A shell that expanded the second path would run its touch commands in the current
        // folder, which is this one.
        EXPECT_FALSE(fs::exists(folder / "expanded"));
    }
}

TEST_F(ShellOpenTest, DefaultProgramIsXdgOpenFoundInPath)
{
    const fs::path bin = folder / "bin";
    fs::create_directory(bin);
    WriteRecorder(bin / "xdg-open", record);
    const char* path = std::getenv("PATH");
    // The missing first folder makes the search go on to the next one. `bin` comes before the old
    // PATH, so the recorder wins over an installed xdg-open, and the old PATH stays because the
    // script itself needs mv.
    setenv("PATH", ("/nonexistent:" + bin.string() + ":" + (path ? path : "/bin:/usr/bin")).c_str(), 1);
    // The cast gives both elements one type; a bare nullptr beside "" would not deduce.
    for (const char* opener : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(opener ? "QUORVEL_OPENER empty" : "QUORVEL_OPENER unset");
        fs::remove(record);
        if (opener)
            setenv("QUORVEL_OPENER", opener, 1);
        else
            unsetenv("QUORVEL_OPENER");
        ASSERT_FALSE(ShellOpen("/x.html"));
        const std::optional<Record> seen = AwaitRecord(record);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->arguments, std::vector<std::string>{"/x.html"});
    }
}

TEST_F(ShellOpenTest, ProgramThatCannotStartIsReported)
{
    // Root may run any file with an execute bit, but none without, so this holds for root too.
    WriteFile(folder / "not-executable", "#!/bin/sh\nexit 0\n");
    fs::permissions(folder / "not-executable", fs::perms::owner_read | fs::perms::owner_write);
    // execvp would pass such a file to /bin/sh; here the format error itself is expected.
    WriteFile(folder / "not-a-program", "neither a script line nor a binary\n");
    fs::permissions(folder / "not-a-program", fs::perms::owner_all);
    struct Case {
        std::string opener;
        std::errc error;
    } cases[] = {
        {"/nonexistent/opener", std::errc::no_such_file_or_directory},
        {"quorvel-no-such-opener", std::errc::no_such_file_or_directory},
        {(folder / "not-executable").string(), std::errc::permission_denied},
        {(folder / "not-a-program").string(), std::errc::executable_format_error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        setenv("QUORVEL_OPENER", c.opener.c_str(), 1);
        EXPECT_EQ(ShellOpen("/x.html"), c.error);
    }
    EXPECT_TRUE(ZombieChildren().empty());
}

TEST_F(ShellOpenTest, NoChildIsLeftBehind)
{
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        fs::remove(record);
        ASSERT_FALSE(ShellOpen("page.html"));
        const std::optional<Record> seen = AwaitRecord(record);
        ASSERT_TRUE(seen);
        // Only an opener that has ended can be a zombie, so a check made sooner could pass without
        // proving anything.
        AwaitEnd(seen->pid);
        EXPECT_EQ(ZombieChildren(), std::vector<int>{});
    }
}

TEST_F(ShellOpenTest, ReturnsWhileTheProgramRuns)
{
    WriteRecorder(recorder, record, true);
    ASSERT_FALSE(ShellOpen("page.html"));
    const std::optional<Record> seen = AwaitRecord(record);
    ASSERT_TRUE(seen);
    // The opener cannot finish before the release file is written below, so its state here shows
    // that ShellOpen returned while it ran. Its parent must already be another process, or its end
    // would leave a zombie here.
    const auto state = StateAndParent(seen->pid);
    ASSERT_TRUE(state);
    EXPECT_NE(state->first, 'Z');
    EXPECT_NE(state->second, getpid());
    WriteFile(folder / "release", "");
    AwaitEnd(seen->pid);
    EXPECT_EQ(ZombieChildren(), std::vector<int>{});
}

TEST_F(ShellOpenTest, ExitStatusOfTheProgramIsReported)
{
    // An empty error code means success. A script ended by a signal is reported as a shell does
    // it, as 128 plus the signal number: SIGTERM is 15, which gives 143.
    struct Case {
        const char* script;
        std::error_code error;
    } cases[] = {
        {"exit 0", {}},
        {"exit 4", {4, OpenerFailureCategory()}},
        {"kill -TERM $$", {128 + SIGTERM, OpenerFailureCategory()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        WriteFile(recorder, std::string("#!/bin/sh\n") + c.script + "\n");
        fs::permissions(recorder, fs::perms::owner_all);
        EXPECT_EQ(ShellOpen("page.html"), c.error);
    }
    EXPECT_TRUE(ZombieChildren().empty());
}

TEST_F(ShellOpenTest, FailuresAreToldWithWhatToDo)
{
    const fs::path empty = folder / "empty";
    fs::create_directory(empty);
    // The errors are made by hand and no program runs. Status 4 is explained only for xdg-open;
    // for an opener the user named, the same number is given without a meaning.
    struct Case {
        const char* opener;  // QUORVEL_OPENER; nullptr for none
        std::error_code error;
        std::string text;
    } cases[] = {
        {nullptr, std::make_error_code(std::errc::no_such_file_or_directory),
            "xdg-open is not installed: install xdg-utils, or open the file in your browser"},
        {nullptr, {4, OpenerFailureCategory()},
            "xdg-open failed with status 4 (no program opened the file); open the file in your browser"},
        {nullptr, std::make_error_code(std::errc::permission_denied),
            "xdg-open could not be started: Permission denied; open the file in your browser"},
        {"/x/opener", std::make_error_code(std::errc::no_such_file_or_directory),
            "the opener \"/x/opener\" that QUORVEL_OPENER names was not found; open the file in your browser"},
        {"/x/opener", {4, OpenerFailureCategory()},
            "the opener \"/x/opener\" that QUORVEL_OPENER names failed with status 4; open the file in your browser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.opener != nullptr)
            setenv("QUORVEL_OPENER", c.opener, 1);
        else
            unsetenv("QUORVEL_OPENER");
        EXPECT_EQ(ShellOpenFailureText(c.error), c.text);
    }
    // Without xdg-open anywhere in PATH, that is what ShellOpen finds.
    unsetenv("QUORVEL_OPENER");
    setenv("PATH", empty.c_str(), 1);
    EXPECT_EQ(ShellOpen("page.html"), std::errc::no_such_file_or_directory);
}
