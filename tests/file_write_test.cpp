/*
 * Checks, against the real file system, that writing a page either puts the complete new content
 * in place or leaves the old file as it was with a matching error code. The tests build a page
 * with PageOfRows, write it, and compare the result with ExpectedBytes, the folder listing and the
 * file's mode, owner or ACL. Cases that depend on permissions, resource limits or the current
 * folder run through InChild, so their changes to process state end with the child and only an
 * exit status comes back. The last tests drive SafeFileWriter directly through Write, Prepare and
 * Commit, and then the writing of a page to an open descriptor.
 */
#include "ChildProcess.h"
#include "PageFixture.h"
#include "SafeFileWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Twelve bytes, the same length as the small old files in the test of half-way failures.
constexpr const char* kOld = "the old file";

// Equal row counts must give equal bytes, since ExpectedBytes builds a second page this way to
// compare with. A larger count is how a test gets a larger output.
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
    // The expected text is the document followed by the footer, taken from a page that has written
    // nothing, so a write that altered its own page would not hide an error.
    Quorvel page = PageOfRows(rows);
    return std::string(page.GetDocument().View()) + std::string(page.GetFooter().View());
}

// The names in `folder`, a symbolic link marked with "@" after its name.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    // Hidden names are listed too, so a temporary file left behind shows up. The link mark makes
    // the list differ if a link is replaced by a regular file, and sorting is needed because
    // directory order is unspecified.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string() + (entry.is_symlink() ? "@" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat info { };
    // lstat looks at a link itself rather than its target. The mask keeps the set-id and sticky
    // bits along with the permissions. A path that cannot be examined gives 0, because the
    // structure starts zeroed.
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Runs `body` in a child process, as an unprivileged user when we are root, since permission
// bits stop nothing for root. The child's exit status is `body`'s result.
int InChild(const fs::path& folder, const std::function<int()>& body, bool unprivileged = true)
{
    // The body works on a copy of the process: what it does to its umask, limits, signals, current
    // folder or captured variables is not seen by the parent. It therefore reports through small
    // exit codes, 0 for success by convention here, and not through test assertions.
    const pid_t pid = fork();
    if (pid == 0) {
        if (unprivileged && geteuid() == 0) {
            // The files are handed over before privileges go, so that the child owns them and may
            // chmod them itself. lchown changes a link and not what it points to.
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                lchown(entry.path().c_str(), 65534, 65534);
            if (chown(folder.c_str(), 65534, 65534) != 0)
                _exit(98);
            // The group has to go first: once the user id is given up, the process may no longer
            // change its group.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(99);
        }
        // _exit leaves without the exit handlers and without flushing the stdio buffers copied
        // from the parent, which would otherwise take effect twice.
        _exit(body());
    }
    const int status = WaitForChild(pid, "the child writing in " + folder.string());
    // Death by signal is moved above the codes the bodies use: SIGKILL, number 9, gives 109. Setup
    // failures use 98 and 99.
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
                // A folder stands where the file should go, so the name exists but cannot be
                // written as a file.
                fs::create_directory(f / "page.html");
                return (f / "page.html").string();
            },
            std::errc::is_a_directory},
        {"empty name", [](const fs::path&) { return std::string(); }, std::errc::no_such_file_or_directory},
        {"full device", [](const fs::path&) { return std::string("/dev/full"); }, std::errc::no_space_on_device},
        {"a loop of links",
            [](const fs::path& f) {
                // a leads to b and b back to a, so resolving the name must stop with an error
                // instead of going round.
                fs::create_symlink("b", f / "a");
                fs::create_symlink("a", f / "b");
                return (f / "a").string();
            },
            std::errc::too_many_symbolic_link_levels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteFile(folder / "other.txt", kOld);
        const std::string name = c.prepare(folder.Path());
        // The case means something only while /dev/full is a character device that refuses data.
        // Run as root, a writer that renames over its target could have put a regular file there,
        // so this is reported as a failure and the other cases go on.
        if (name == "/dev/full" && !fs::is_character_file(name)) {
            ADD_FAILURE() << "/dev/full is not the full device on this machine; something replaced it";
            continue;
        }
        // Taken after prepare, so that the folder or links it made count as already there.
        // Comparing again afterwards also shows that no temporary file stayed behind.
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
    // The folder itself still takes new files, and a rename needs only the folder's permission.
    // The refusal therefore has to come from the old file's own mode bits, which is why the child
    // must not be root.
    chmod(target.c_str(), 0444);
    // Exit code 1 means the write went through, 2 that it failed for another reason.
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
    // Longer than the page, so that none of it may be left after it.
    WriteFile(existing, std::string(100000, 'o'));
    const int result = InChild(folder.Path(), [&] {
        // Both modes are set by the child, which owns the entries by then. With 0555 on the folder
        // nothing can be created or renamed in it, so the existing file can only be overwritten
        // where it is.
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
    // Write permission is given back before the TempFolder is cleaned up, since an ordinary user
    // could not delete entries from a 0555 folder.
    chmod(folder.Path().c_str(), 0755);
    EXPECT_EQ(result, 0);
    // The old file had 100000 bytes; an exact match shows that it was cut to the new length.
    EXPECT_EQ(ReadFile(existing), ExpectedBytes(2));
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});
}

// Written in place, a file keeps its mode bits too, but not a set-id bit.
TEST(WriteToFile, InPlaceWriteTakesAwaySetIdBits)
{
    TempFolder folder;
    const fs::path existing = folder / "page.html";
    WriteFile(existing, kOld);
    const int result = InChild(folder.Path(), [&] {
        // The set-id bits are set here and not before InChild, because changing a file's owner can
        // clear them.
        if (chmod(existing.c_str(), 06755) != 0 || chmod(folder.Path().c_str(), 0555) != 0)
            return 3;
        Quorvel page = PageOfRows(2);
        return page.WriteToFile(existing.string()) ? 0 : 1;
    });
    chmod(folder.Path().c_str(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(existing), ExpectedBytes(2));
    EXPECT_EQ(ModeOf(existing), 0755u);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});
}

// A file size limit stops the write half-way: beside the old file, or over it in place (in a
// folder that takes no new file), where its old content is put back from memory or, when large,
// from a file under $TMPDIR.
TEST(WriteToFile, OutputThatFailsHalfWayLeavesTheOldFile)
{
    struct Case {
        const char* name;
        bool inPlace;
        std::size_t oldSize;
    } cases[] = {
        {"new file beside the old one", false, 12},
        {"in place, small old file", true, 12},
        {"in place, large old file", true, 1500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path target = folder / "page.html";
        const fs::path scratch = folder / "scratch";
        fs::create_directory(scratch);
        const std::string old(c.oldSize, 'o');
        WriteFile(target, old);
        const int result = InChild(
            folder.Path(),
            [&] {
                // By default this signal would kill the child at the limit. Ignored, it makes the
                // write fail with EFBIG, which is the error checked below.
                std::signal(SIGXFSZ, SIG_IGN);
                setenv("TMPDIR", scratch.c_str(), 1);
                // The scratch folder keeps its own mode, so it still takes files when its parent
                // does not.
                if (c.inPlace && chmod(folder.Path().c_str(), 0555) != 0)
                    return 3;
                // 2 << 20 is 2097152 bytes. The page must be larger than that, which at 40000 rows
                // takes a little over 52 bytes a row.
                const rlimit limit{2 << 20, 2 << 20};
                setrlimit(RLIMIT_FSIZE, &limit);
                Quorvel page = PageOfRows(40000);
                if (page.WriteToFile(target.string()))
                    return 1;
                return page.GetLastWriteError() == std::errc::file_too_large ? 0 : 2;
            },
            c.inPlace);
        chmod(folder.Path().c_str(), 0755);
        EXPECT_EQ(result, 0);
        // Compared inside EXPECT_TRUE so that a failure does not print up to 1.5 million
        // characters.
        EXPECT_TRUE(ReadFile(target) == old) << "the old content is not back";
        EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"page.html", "scratch"}));
        // A copy of the old content put here must be gone once it has been restored.
        EXPECT_TRUE(Entries(scratch).empty());
    }
}

// The new file is made in the target's folder, not in the current one: the rename cannot cross
// file systems, and a current folder that takes files must not hide a target folder that does not.
TEST(WriteToFile, TemporaryFileIsMadeInTheTargetsFolder)
{
    struct Case {
        const char* name;
        // The first case needs no lowered rights. The second does, because root would create files
        // in the 0555 folder and the case would show nothing.
        bool unprivileged;
    } cases[] = {
        {"current folder on another file system", false},
        {"writable current folder, target folder that is not", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        fs::create_directory(folder / "pages");
        const fs::path target = folder / "pages" / "page.html";
        WriteFile(target, kOld);
        std::optional<TempFolder> otherFileSystem;
        fs::path current = folder / "current";
        if (c.unprivileged) {
            fs::create_directory(current);
        } else {
            struct stat shm {
            }, here{};
            // Different device numbers prove that a rename between the two places would fail.
            // Without that the first case would pass whatever folder the temporary file was made
            // in.
            if (stat("/dev/shm", &shm) != 0 || stat(folder.Path().c_str(), &here) != 0 || shm.st_dev == here.st_dev) {
                ADD_FAILURE() << "no /dev/shm on a file system of its own beside " << folder.Path();
                continue;
            }
            // Reuses the temporary folder's own name, so that separate runs do not meet in the
            // shared /dev/shm.
            current = fs::path("/dev/shm") / folder.Path().filename();
            fs::create_directory(current);
        }
        const int result = InChild(
            folder.Path(),
            [&] {
                // Done in the child, after the change of owner, so that its own user is the one
                // shut out of the target folder.
                if (c.unprivileged && chmod((folder / "pages").c_str(), 0555) != 0)
                    return 3;
                if (chdir(current.c_str()) != 0)
                    return 4;
                Quorvel page = PageOfRows(2);
                return page.WriteToFile(target.string()) ? 0 : 1;
            },
            c.unprivileged);
        chmod((folder / "pages").c_str(), 0755);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ReadFile(target), ExpectedBytes(2));
        EXPECT_EQ(Entries(folder / "pages"), std::vector<std::string>{"page.html"});
        // The current folder must hold nothing afterwards. In the second case the write has to
        // succeed in place instead of falling back to a file made here.
        EXPECT_TRUE(Entries(current).empty());
        // This folder lies outside the TempFolder, so it is removed by hand.
        if (!c.unprivileged)
            fs::remove_all(current);
    }
}

TEST(WriteToFile, ReplacesAFileAndKeepsItsModeBitsButNoSetIdBit)
{
    struct Case {
        mode_t old;
        mode_t expected;
    };
    // Only the bits in 06000 are dropped: 06755 becomes 0755, while the sticky bit in 01644 stays.
    std::vector<Case> cases = {
        {0604, 0604},
        {04755, 0755},
        {02750, 0750},
        {06755, 0755},
        {01644, 01644},
    };
    if (geteuid() == 0)
        cases.push_back({0, 0});  // which only root may write: it stays unreadable to everyone else
    for (const Case& c : cases) {
        // The trace prints the mode in decimal, so 04755 appears as 2541.
        SCOPED_TRACE(c.old);
        TempFolder folder;
        const fs::path target = folder / "page.html";
        WriteFile(target, kOld);
        ASSERT_EQ(chmod(target.c_str(), c.old), 0);
        // Confirms that the file system really kept the special bits; otherwise their absence
        // after the write would prove nothing.
        ASSERT_EQ(ModeOf(target), c.old);
        Quorvel page = PageOfRows(2);
        ASSERT_TRUE(page.WriteToFile(target.string()));
        EXPECT_EQ(ReadFile(target), ExpectedBytes(2));
        EXPECT_EQ(ModeOf(target), c.expected);
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});
    }
}

// Root replacing another user's file gives the new one that owner and group.
TEST(WriteToFile, ReplacedFileKeepsItsOwnerAndGroupWhereThatMayBe)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    TempFolder folder;
    const fs::path target = folder / "page.html";
    WriteFile(target, kOld);
    ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    // Set after chown, which can clear the set-id bits. The new file must then come out with the
    // old owner and group but with 0755.
    ASSERT_EQ(chmod(target.c_str(), 06755), 0);
    Quorvel page = PageOfRows(2);
    ASSERT_TRUE(page.WriteToFile(target.string()));
    struct stat info { };
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// An access ACL as the kernel stores it: a version, then tag, permissions and id per entry.
std::string AccessAcl(std::initializer_list<std::array<unsigned, 3>> entries)
{
    std::string acl;
    // Writes the low byte first whatever the machine's byte order: put(6, 2) appends 6 and then 0.
    // The header takes 4 bytes and an entry 8, so five entries make 44 bytes.
    const auto put = [&acl](unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    // Entries are written in the order given, and the kernel rejects a list that is out of order.
    // The callers list owner, named user, group, mask and others in turn.
    for (const auto& [tag, permissions, id] : entries) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return acl;
}

std::optional<std::string> AclOf(const fs::path& path, const char* name = kAccessAcl)
{
    char value[512];
    // An attribute that is absent, unsupported or longer than the buffer all give nullopt. The
    // buffer has room for 63 entries, far more than the five used here.
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    if (size < 0)
        return std::nullopt;
    return std::string(value, static_cast<std::size_t>(size));
}

}  // namespace

// The old file's access ACL goes to the new one; a new file that inherited an ACL from its folder
// where the old file had none gets none either.
TEST(WriteToFile, ReplacedFileKeepsItsAccessAcl)
{
    // These are the tags that say whom an entry is about. Entries that name no particular user or
    // group carry the undefined id, all bits set.
    constexpr unsigned kUserObject = 0x01, kUser = 0x02, kGroupObject = 0x04, kMask = 0x10, kOther = 0x20;
    constexpr unsigned kAnyone = 0xFFFFFFFF;
    const std::string acl = AccessAcl({{kUserObject, 6, kAnyone}, {kUser, 4, 65534}, {kGroupObject, 4, kAnyone},
        {kMask, 4, kAnyone}, {kOther, 0, kAnyone}});
    struct Case {
        const char* name;
        bool oldHasAcl;
        bool folderHasDefault;
    } cases[] = {
        {"the old file's ACL", true, false},
        {"the old file's ACL over the folder's default", true, true},
        {"no ACL where the old file had none, whatever the folder's default", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path target = folder / "page.html";
        WriteFile(target, kOld);
        // Fixes the starting mode whatever the umask. Setting the ACL then changes it: the group
        // bits show the mask, so owner 6, mask 4 and others 0 turn 0644 into 0640.
        chmod(target.c_str(), 0644);
        if (c.oldHasAcl && setxattr(target.c_str(), kAccessAcl, acl.data(), acl.size(), 0) != 0) {
            GTEST_SKIP() << "the file system of " << folder.Path() << " takes no ACL: " << std::strerror(errno);
        }
        const std::string inherited = AccessAcl({{kUserObject, 7, kAnyone}, {kUser, 7, 1}, {kGroupObject, 7, kAnyone},
            {kMask, 7, kAnyone}, {kOther, 7, kAnyone}});
        // The default ACL is put on the folder after the target was created, so the old file does
        // not inherit it, but a new file made beside it does.
        if (c.folderHasDefault) {
            ASSERT_EQ(
                setxattr(folder.Path().c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0), 0);
        }
        // Both are read after the setup, so they hold what the ACL left. Where the old file has no
        // ACL this is nullopt, and the comparison below then requires that the new one has none.
        const std::optional<std::string> before = AclOf(target);
        const mode_t mode = ModeOf(target);
        Quorvel page = PageOfRows(2);
        ASSERT_TRUE(page.WriteToFile(target.string()));
        EXPECT_EQ(ReadFile(target), ExpectedBytes(2));
        EXPECT_EQ(AclOf(target), before);
        EXPECT_EQ(ModeOf(target), mode);
    }
}

TEST(WriteToFile, NewFileGetsTheUmaskOf0666)
{
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        TempFolder folder;
        const mode_t previous = umask(mask);
        Quorvel page = PageOfRows(1);
        // EXPECT and not ASSERT, because an early return would leave the changed umask to the
        // tests that follow.
        EXPECT_TRUE(page.WriteToFile((folder / "new.html").string()));
        umask(previous);
        // There is no old file to copy a mode from here: a umask of 022 gives 0644, 077 gives 0600
        // and 0 gives 0666.
        EXPECT_EQ(ModeOf(folder / "new.html"), 0666u & ~mask);
    }
}

TEST(WriteToFile, SymbolicLinkWritesItsTargetAndStaysALink)
{
    TempFolder folder;
    fs::create_directory(folder / "real");
    WriteFile(folder / "real" / "page.html", kOld);
    // The text of a link is relative to the link's own folder. chain.html leads through link.html
    // to real/page.html, so both steps have to be followed before the file is replaced.
    fs::create_symlink("real/page.html", folder / "link.html");
    fs::create_symlink("link.html", folder / "chain.html");
    fs::create_symlink("real/absent.html", folder / "dangling.html");
    Quorvel page = PageOfRows(1);
    ASSERT_TRUE(page.WriteToFile((folder / "chain.html").string()));
    EXPECT_TRUE(fs::is_symlink(folder / "link.html"));
    EXPECT_TRUE(fs::is_symlink(folder / "chain.html"));
    EXPECT_EQ(ReadFile(folder / "real" / "page.html"), ExpectedBytes(1));
    Quorvel other = PageOfRows(1);
    // A link to a file that does not exist yet creates that file, here real/absent.html, rather
    // than putting a regular file in the link's place.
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
    // Opening a pipe for reading waits for a writer and the other way round, so the two ends need
    // separate threads. The join must come before `received` is looked at.
    std::thread reader([&] { received = ReadFile(fifo); });
    Quorvel piped = PageOfRows(500);
    EXPECT_TRUE(piped.WriteToFile(fifo.string()));
    reader.join();
    EXPECT_EQ(received, ExpectedBytes(500));
    // Still a pipe afterwards, so the data went through it and no regular file was renamed over
    // it.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// A set of files completed one after another and put in place together, as a page set is: each
// waits under a hidden name without a descriptor, and only the commits replace the old files.
TEST(SafeFileWriter, PreparedFilesReplaceTheOldOnesOnlyWhenCommitted)
{
    TempFolder folder;
    const char* names[] = {"a.html", "b.html", "c.html"};
    std::vector<std::unique_ptr<SafeFileWriter>> files;
    for (const char* name : names) {
        WriteFile(folder / name, kOld);
        auto& file = files.emplace_back(std::make_unique<SafeFileWriter>((folder / name).string()));
        ASSERT_TRUE(file->Write(std::string("new ") + name)) << file->GetError().message();
        ASSERT_TRUE(file->Prepare()) << file->GetError().message();
        // Prepare has closed the file, so a large set of pages does not use up the process's
        // descriptors while it waits for the commits.
        EXPECT_EQ(file->GetDescriptor(), -1);
        // Leaves flushing the folder to the single SyncFolder call after the last commit, instead
        // of one for each file.
        file->DeferFolderSync();
    }
    for (const char* name : names)
        EXPECT_EQ(ReadFile(folder / name), kOld);
    EXPECT_EQ(Entries(folder.Path()).size(), 6u);  // the three and their hidden new files
    for (auto& file : files)
        ASSERT_TRUE(file->Commit()) << file->GetError().message();
    // A false result is the good one here, as it stands for no error.
    EXPECT_FALSE(SafeFileWriter::SyncFolder(files.front()->GetFolder()));
    for (const char* name : names)
        EXPECT_EQ(ReadFile(folder / name), std::string("new ") + name);
    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"a.html", "b.html", "c.html"}));
}

TEST(SafeFileWriter, AbandonedOrRemovedPendingFilesLeaveTheOldOnes)
{
    TempFolder folder;
    const fs::path target = folder / "page.html";
    WriteFile(target, kOld);
    {
        SafeFileWriter abandoned(target.string());
        ASSERT_TRUE(abandoned.Write("new"));
        ASSERT_TRUE(abandoned.Prepare());
    }
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});

    // What a signal handler does before the program ends.
    SafeFileWriter interrupted(target.string());
    ASSERT_TRUE(interrupted.Write("new"));
    ASSERT_TRUE(interrupted.Prepare());
    ASSERT_EQ(Entries(folder.Path()).size(), 2u);
    // Called without an object, so it has to know by itself which files are pending. `interrupted`
    // still believes its file is there, and Commit must then fail with "no such file" and leave
    // the target alone.
    SafeFileWriter::RemovePendingFiles();
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"page.html"});
    EXPECT_FALSE(interrupted.Commit());
    EXPECT_EQ(interrupted.GetError(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(ReadFile(target), kOld);
}

TEST(WriteToDescriptor, WritesThePageAndReportsAClosedOne)
{
    TempFolder folder;
    const fs::path path = folder / "out.html";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    Quorvel page = PageOfRows(3);
    EXPECT_TRUE(page.WriteToDescriptor(fd));
    // The descriptor stays the caller's: writing to it does not close it, so the test does.
    close(fd);
    EXPECT_EQ(ReadFile(path), ExpectedBytes(3));
    Quorvel other = PageOfRows(1);
    // The number now refers to nothing open, so the write must fail with EBADF. That holds as long
    // as nothing opened in between has kept the same number.
    EXPECT_FALSE(other.WriteToDescriptor(fd));
    EXPECT_EQ(other.GetLastWriteError(), std::errc::bad_file_descriptor);
}
