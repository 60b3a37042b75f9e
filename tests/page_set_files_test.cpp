#include "PageFixture.h"
#include "PendingFiles.h"
#include "SetJournal.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every name in `folder` and its content.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        contents[entry.path().filename().string()]
            = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return contents;
}

void Put(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

TEST(SetJournal, RecordsReadBackAndRecordsCutShortAreKnown)
{
    const std::vector<SetChange> changes = {
        {SetChange::Kind::Kept, 3, "out/p-3.html"},
        {SetChange::Kind::Fresh, 12, "a name\nwith a line break and a space "},
        {SetChange::Kind::Stale, 99, "/abs/p-99.html"},
    };
    const std::string text = FormatJournal(changes);
    std::vector<SetChange> read;
    ASSERT_TRUE(ParseJournal(text, read));
    ASSERT_EQ(read.size(), changes.size());
    for (std::size_t n = 0; n < changes.size(); ++n) {
        EXPECT_EQ(read[n].kind, changes[n].kind);
        EXPECT_EQ(read[n].number, changes[n].number);
        EXPECT_EQ(read[n].target, changes[n].target);
    }
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(ParseJournal(text.substr(0, cut), read));
    }
    EXPECT_TRUE(ParseJournal(FormatJournal({}), read));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(ParseJournal("not a record\nend\n", read));
}

// What an interrupted commit left, and what the next run makes of it.
TEST(SetJournal, RecoveryFinishesOrTakesBackWhatACommitLeft)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> before;  // "@journal" and "@done" stand for the record
        std::map<std::string, std::string> after;
        std::string notice;  // a part of it
    };
    const auto record = [](bool complete) {
        std::string text
            = FormatJournal({{SetChange::Kind::Kept, 2, "F/p-2.html"}, {SetChange::Kind::Fresh, 3, "F/p-3.html"},
                {SetChange::Kind::Kept, 1, "F/p.html"}, {SetChange::Kind::Stale, 4, "F/p-4.html"}});
        return complete ? text : text.substr(0, text.size() - 4);
    };
    const Case cases[] = {
        {"a commit under way: every old page back, the new ones gone",
            {{"p.html", "old 1"}, {"p-2.html", "new 2"}, {"p-3.html", "new 3"}, {"@-1.old", "old 1"},
                {"@-2.old", "old 2"}, {"@-4.old", "old 4"}, {"@-1.new", "new 1"}, {"@journal", record(true)},
                {"other.html", "not of the set"}},
            {{"p.html", "old 1"}, {"p-2.html", "old 2"}, {"p-4.html", "old 4"}, {"other.html", "not of the set"}},
            "its old pages were put back"},
        {"a commit done: the kept pages gone",
            {{"p.html", "new 1"}, {"p-2.html", "new 2"}, {"p-3.html", "new 3"}, {"@-1.old", "old 1"},
                {"@-4.old", "old 4"}, {"@done", record(true)}},
            {{"p.html", "new 1"}, {"p-2.html", "new 2"}, {"p-3.html", "new 3"}}, "the old pages it kept aside"},
        {"a record cut short: nothing was replaced",
            {{"p.html", "old 1"}, {"@-2.new", "new 2"}, {"@journal", record(false)}}, {{"p.html", "old 1"}},
            "left the set \"F/p.html\" unchanged"},
        {"pages named while they were written", {{"p.html", "old 1"}, {"@-2.new", "new 2"}, {"@-3.new", "new 3"}},
            {{"p.html", "old 1"}}, "removed 2 unfinished pages"},
        {"nothing left", {{"p.html", "old 1"}}, {{"p.html", "old 1"}}, ""},
        {"another set's files stay", {{".quorvel-set-0000000000000000-2.new", "x"}},
            {{".quorvel-set-0000000000000000-2.new", "x"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string base = folder.Path().string();
        const SetNames names(base, "p.html");
        for (const auto& [name, content] : c.before) {
            std::string path = base + "/" + name;
            if (name == "@journal")
                path = names.Journal();
            else if (name == "@done")
                path = names.Done();
            else if (name.starts_with("@"))
                path = base + "/" + names.Prefix() + name.substr(1);
            std::string text = content;
            // The record names its pages in the folder made for the case. The search goes on after
            // each folder put in, whose own name may end in "F".
            for (std::size_t at, from = 0; (at = text.find("F/", from)) != std::string::npos;) {
                const std::string target = base + "/";
                // A target's length comes before it.
                const std::size_t lengthEnd = text.rfind(' ', at - 1);
                const std::size_t lengthStart = text.rfind(' ', lengthEnd - 1) + 1;
                const std::string oldLength = text.substr(lengthStart, lengthEnd - lengthStart);
                const std::string newLength = std::to_string(std::stoul(oldLength) - 2 + target.size());
                text.replace(at, 2, target);
                text.replace(lengthStart, oldLength.size(), newLength);
                from = at + target.size() + newLength.size() - oldLength.size();
            }
            Put(path, text);
        }
        const Recovery recovery = RecoverSet(names, "F/p.html");
        EXPECT_FALSE(recovery.error) << recovery.failedName << ": " << recovery.error.message();
        EXPECT_EQ(Contents(folder.Path()), c.after);
        if (c.notice.empty())
            EXPECT_EQ(recovery.notice, "");
        else
            EXPECT_NE(recovery.notice.find(c.notice), std::string::npos) << recovery.notice;
    }
}

// The registry holds any number of entries, undoes the latest first, and forgets what is dropped.
TEST(PendingFiles, HoldsAnyNumberAndUndoesTheLatestFirst)
{
    // Thousands of files: in memory where there is a file system there.
    const char* temporary = std::getenv("TMPDIR");
    if (fs::is_directory("/dev/shm"))
        SetEnvironment("TMPDIR", "/dev/shm");
    TempFolder folder;
    if (temporary)
        SetEnvironment("TMPDIR", temporary);
    else
        UnsetEnvironment("TMPDIR");
    std::vector<PendingFiles::Entry*> entries;
    for (int n = 0; n < 10000; ++n) {
        const std::string path = (folder / ("f" + std::to_string(n))).string();
        Put(path, "x");
        entries.push_back(PendingFiles::Remove(path));
    }
    // Every other one dropped, in an order of its own: those stay.
    std::vector<std::size_t> even;
    for (std::size_t n = 0; n < entries.size(); n += 2)
        even.push_back(n);
    std::shuffle(even.begin(), even.end(), std::mt19937(16));
    for (const std::size_t n : even)
        PendingFiles::Drop(entries[n]);

    // A page kept aside and the new page that took its name: undone latest first, the new page
    // goes and the kept one comes back.
    Put(folder / "page", "new");
    Put(folder / "kept", "old");
    PendingFiles::Entry* restore = PendingFiles::Restore((folder / "kept").string(), (folder / "page").string());
    PendingFiles::Entry* remove = PendingFiles::Remove((folder / "page").string());
    PendingFiles::UndoAll();
    EXPECT_TRUE(PendingFiles::WasUndone(restore));
    EXPECT_TRUE(PendingFiles::WasUndone(remove));
    const std::map<std::string, std::string> contents = Contents(folder.Path());
    EXPECT_EQ(contents.size(), 5001u);
    EXPECT_EQ(contents.count("f0"), 1u);
    EXPECT_EQ(contents.count("f1"), 0u);
    // The restore ran after the removal, which is why the page holds the old text.
    EXPECT_EQ(contents.at("page"), "old");
    for (std::size_t n = 1; n < entries.size(); n += 2)
        PendingFiles::Drop(entries[n]);
    PendingFiles::Drop(restore);
    PendingFiles::Drop(remove);
}
