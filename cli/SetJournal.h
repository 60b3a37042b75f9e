// SetJournal: the hidden names of a page set's commit, the record of what it changes, and the
// clean-up after a commit that a SIGKILL or a power loss interrupted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

/// One page that a commit changes.
struct SetChange {
    enum class Kind : char {
        Kept = 'K',   ///< an old page is replaced; it is kept aside until the commit is done
        Fresh = 'F',  ///< a page where none was
        Stale = 'S',  ///< a page of an older, longer set, kept aside and then removed
    };
    Kind kind = Kind::Fresh;
    std::uint64_t number = 0;  ///< the page's number in its set
    std::string target;        ///< the file changed: the page's name after following links
};

/// The hidden names that belong to one set: every one starts with ".quorvel-set-" and a hash of
/// the first page's file name, so that the next run into the set finds them in its folder.
///
///     SetNames names("out", "report.html");
///     names.Kept("out", 3);  // "out/.quorvel-set-1f0c...-3.old"
class SetNames {
public:
    /// The names of the set whose first page is `firstName` (a file name without folder) in
    /// `folder`.
    SetNames(std::string folder, std::string_view firstName);

    /// Where the old file of page `number` waits, beside its target in `folder`.
    [[nodiscard]] std::string Kept(std::string_view folder, std::uint64_t number) const;
    /// Where the new file of page `number` waits when it needs a name before the commit.
    [[nodiscard]] std::string New(std::string_view folder, std::uint64_t number) const;
    /// The record of a commit under way.
    [[nodiscard]] std::string Journal() const;
    /// The same record once every new page is in place.
    [[nodiscard]] std::string Done() const;
    /// What every hidden file of the set starts with, without folder.
    [[nodiscard]] const std::string& Prefix() const { return m_prefix; }
    /// The folder of the first page, where the record lies.
    [[nodiscard]] const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_prefix;
};

/// The first line of a record.
inline constexpr std::string_view kJournalHead = "quorvel page set 1\n";
/// The last line of a record, without which it was cut short.
inline constexpr std::string_view kJournalEnd = "end\n";
/// Appends the line of `change` to a record's `text`.
void AppendJournalLine(std::string& text, const SetChange& change);
/// The record's text: the head, every change, one a line, then the end line, so that a record
/// cut short is known as one.
[[nodiscard]] std::string FormatJournal(const std::vector<SetChange>& changes);
/// Reads a record back; false when it is cut short or not a record at all.
[[nodiscard]] bool ParseJournal(std::string_view text, std::vector<SetChange>& changes);

/// What `RecoverSet` found and did.
struct Recovery {
    std::string notice;      ///< for the user; empty when nothing was left
    std::error_code error;   ///< why a leftover could not be dealt with
    std::string failedName;  ///< the file that could not be restored or removed
};

/// Finds what an interrupted commit of the set left (its record and hidden files) and finishes
/// it: a commit that had put every new page in place loses its kept old pages; one that had not
/// gets every old page back and loses its new ones. Hidden pages of an unfinished writing are
/// removed. Call it while holding the set's lock.
[[nodiscard]] Recovery RecoverSet(const SetNames& names, std::string_view firstPage);

/// The folder of `path` ("." for a name without one).
[[nodiscard]] std::string FolderOfPath(std::string_view path);
