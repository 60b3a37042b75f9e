/*
 * Names, writes and reads the record of a page set's commit, and uses it to undo or finish a
 * commit that was interrupted. SetNames derives the hidden names from the first page's name, so a
 * later run arrives at the same ones. RecoverSet reads the record, lets RecoveryRun restore or
 * remove the files it lists, then clears other hidden files and drops the record last. Changes are
 * synced to disk between these steps, so an interruption during recovery leaves a record from
 * which the next run can start again.
 */
#include "SetJournal.h"

#include "SafeFileWriter.h"
#include "Utf8Path.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// The 64-bit FNV-1a hash. Its result is fixed by the algorithm, unlike that of std::hash, so
// another build finds the same hidden names; the cast keeps bytes above 127 independent of the
// sign of char.
std::uint64_t Fnv1a(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Why the last call failed that leaves its reason in errno (a file stream's open does).
std::error_code LastError()
{
    return {errno, std::generic_category()};
}

bool Exists(const std::string& path)
{
    // The link itself is looked at, not what it points to, so a dangling link still counts as
    // existing.
    std::error_code error;
    return std::filesystem::symlink_status(PathFromUtf8(path), error).type() != std::filesystem::file_type::not_found
        && !error;
}

// The whole of a small file; false when it cannot be read.
bool ReadWhole(const std::string& path, std::string& text)
{
    // Binary, because the record counts its names in bytes and a translated line break would shift
    // them.
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in)
        return false;
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The hidden files of the set in its folder, by their common start.
std::vector<std::string> HiddenFiles(const SetNames& names)
{
    // Collected before the caller removes anything, so the folder does not change under the
    // iteration. The record's own names share the prefix and are in the list too.
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(PathFromUtf8(names.Folder()), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = Utf8FromPath(entry->path().filename());
        if (name.starts_with(names.Prefix()))
            found.push_back(names.Folder() + "/" + name);
    }
    return found;
}

// Carries out the file changes of a recovery and remembers each folder touched, so that Flush
// syncs it once however many files changed in it. A failure does not stop the later steps.
class RecoveryRun {
public:
    explicit RecoveryRun(Recovery& result)
        : m_result(result)
    { }

    void Remove(const std::string& path)
    {
        // A file already gone gives false without an error, so a recovery that was itself
        // interrupted can be run again.
        std::error_code error;
        if (std::filesystem::remove(PathFromUtf8(path), error))
            m_folders.insert(FolderOfPath(path));
        else if (error)
            Failed(path, error);
    }
    void Rename(const std::string& from, const std::string& to)
    {
        std::error_code error;
        // A missing source is no failure either: the old page was never set aside, or an earlier
        // recovery has put it back.
        std::filesystem::rename(PathFromUtf8(from), PathFromUtf8(to), error);
        if (!error) {
            m_folders.insert(FolderOfPath(to));
            // POSIX rename succeeds without doing anything when both names are links to one file,
            // so the old name has to be removed separately.
            Remove(from);  // still there as a second link to the same file
        } else if (error != std::errc::no_such_file_or_directory) {
            Failed(to, error);
        }
    }
    void Flush()
    {
        for (const std::string& folder : m_folders)
            if (const std::error_code error = SafeFileWriter::SyncFolder(folder); error && !m_result.error) {
                m_result.error = error;
                m_result.failedName = folder;
            }
        m_folders.clear();
    }

private:
    void Failed(const std::string& path, std::error_code error)
    {
        // Only the first failure is kept for the caller.
        if (m_result.error)
            return;
        m_result.error = error;
        m_result.failedName = path;
    }

    Recovery& m_result;
    std::set<std::string> m_folders;
};

}  // namespace

std::string FolderOfPath(std::string_view path)
{
    // "out/a.html" gives "out", "/a.html" gives "/" and "a.html" gives ".".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

SetNames::SetNames(std::string folder, std::string_view firstName)
    : m_folder(std::move(folder))
{
    // Room for 16 hexadecimal digits and the closing NUL; the zero padding keeps every prefix the
    // same length.
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(firstName)));
    m_prefix = std::string(".quorvel-set-") + hash;
}

std::string SetNames::Kept(std::string_view folder, std::uint64_t number) const
{
    return std::string(folder) + "/" + m_prefix + "-" + std::to_string(number) + ".old";
}

std::string SetNames::New(std::string_view folder, std::uint64_t number) const
{
    return std::string(folder) + "/" + m_prefix + "-" + std::to_string(number) + ".new";
}

std::string SetNames::Journal() const
{
    return m_folder + "/" + m_prefix + ".journal";
}

std::string SetNames::Done() const
{
    return m_folder + "/" + m_prefix + ".done";
}

void AppendJournalLine(std::string& text, const SetChange& change)
{
    // The length first: a name may hold any byte but NUL, line breaks too.
    text.append(1, static_cast<char>(change.kind)).append(" ").append(std::to_string(change.number));
    // A kept page 3 with the target "out/a" becomes "K 3 5 out/a", where 5 is the length of the
    // name in bytes.
    text.append(" ").append(std::to_string(change.target.size())).append(" ");
    text.append(change.target).append("\n");
}

std::string FormatJournal(const std::vector<SetChange>& changes)
{
    std::string text(kJournalHead);
    for (const SetChange& change : changes)
        AppendJournalLine(text, change);
    text.append(kJournalEnd);
    return text;
}

bool ParseJournal(std::string_view text, std::vector<SetChange>& changes)
{
    // On false, `changes` may hold the lines read before the bad one, so it is to be used only on
    // true.
    changes.clear();
    if (!text.starts_with(kJournalHead))
        return false;
    text.remove_prefix(kJournalHead.size());
    // Takes the digits and the one space after them off `text`. At most 19 digits are read, which
    // fits 64 bits; a twentieth stands where the space must be and fails.
    const auto number = [&text](std::uint64_t& value) {
        std::size_t digits = 0;
        value = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 19)
            value = value * 10 + static_cast<std::uint64_t>(text[digits++] - '0');
        if (digits == 0 || digits >= text.size() || text[digits] != ' ')
            return false;
        text.remove_prefix(digits + 1);
        return true;
    };
    // The whole rest must equal the end line, so a record cut short, or one with bytes after its
    // end, is refused.
    while (text != kJournalEnd) {
        if (text.size() < 2 || text[1] != ' ' || (text[0] != 'K' && text[0] != 'F' && text[0] != 'S'))
            return false;
        SetChange change;
        change.kind = static_cast<SetChange::Kind>(text[0]);
        text.remove_prefix(2);
        std::uint64_t length = 0;
        // The length is checked against the rest before it is used as an index, and being smaller
        // leaves room for the line break.
        if (!number(change.number) || !number(length) || length >= text.size() || text[length] != '\n')
            return false;
        change.target = std::string(text.substr(0, length));
        text.remove_prefix(length + 1);
        changes.push_back(std::move(change));
    }
    return true;
}

Recovery RecoverSet(const SetNames& names, std::string_view firstPage)
{
    Recovery result;
    RecoveryRun run(result);
    const std::string quoted = "\"" + std::string(firstPage) + "\"";
    std::vector<SetChange> changes;
    std::string text;
    const bool underWay = Exists(names.Journal());
    // A journal outranks a finished record: while it exists, the commit is rolled back.
    const bool done = !underWay && Exists(names.Done());
    const std::string record = underWay ? names.Journal() : names.Done();
    if ((underWay || done) && !ReadWhole(record, text)) {
        result.error = LastError();
        // Without the record's content it is unknown whether to go back or forward, so nothing is
        // touched.
        result.failedName = record;
        return result;
    }
    if ((underWay || done) && ParseJournal(text, changes)) {
        for (const SetChange& change : changes) {
            // The kept file lies in the target's folder, which can differ from the set's when the
            // page is a link.
            const std::string kept = names.Kept(FolderOfPath(change.target), change.number);
            if (done)
                run.Remove(kept);
            else if (change.kind == SetChange::Kind::Fresh)
                run.Remove(change.target);
            else
                run.Rename(kept, change.target);
            run.Remove(names.New(FolderOfPath(change.target), change.number));
        }
        result.notice = done ? "an interrupted run had put every page of the set " + quoted
                + " in place; the old pages it kept aside were removed"
                             : "an interrupted run had replaced a part of the set " + quoted
                + "; its old pages were put back and the new ones removed";
    } else if (underWay) {
        // A record cut short: it was not on disk yet, so nothing had been replaced.
        result.notice = "an interrupted run left the set " + quoted + " unchanged; its unfinished pages were removed";
    }
    // A record not on disk cannot be acted on: the files it would have named are removed below.
    run.Flush();
    // Stops with the record still in place, so the next run can try the same steps again.
    if (result.error)
        return result;
    std::size_t unfinished = 0;
    for (const std::string& path : HiddenFiles(names))
        if (path != names.Journal() && path != names.Done()) {
            run.Remove(path);
            ++unfinished;
        }
    // A notice about the commit itself takes precedence over this count.
    if (unfinished != 0 && result.notice.empty())
        result.notice = "removed " + std::to_string(unfinished) + " unfinished pages that an interrupted run into "
            + quoted + " left";
    run.Flush();
    if (result.error)
        return result;
    // The record goes last, once what it describes is dealt with and on disk.
    if (underWay || done) {
        run.Remove(record);
        run.Flush();
    }
    return result;
}
