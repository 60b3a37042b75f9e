// DelimiterSearch: which delimiter a CSV text uses, told by its first records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

/// Finds the delimiter of a CSV text from its first records (up to `kRecords` of them, or the
/// records that begin in its first `kBytes`): of comma, semicolon, tab and "|", the one that splits
/// them alike into more than one field, as spreadsheets' import does.
///
/// Quotes are read once for all of them: a quote at the start of a record or right after any of
/// the four opens a quoted field, in which none of them counts. Empty lines are no records. A
/// candidate that gives the first record one field is out. Of the rest, the one whose field count
/// in the first record the most records share wins; then the one that gives the first record more
/// fields; then the one that looks less often like punctuation in text (a comma or semicolon
/// before a space, a comma between two digits as in "3,50"). Comma when none is left, or when two
/// are still alike.
///
///     DelimiterSearch search;
///     while (more && !search.Feed(text)) ...
///     CsvReader reader(sink, search.GetDelimiter());
class DelimiterSearch {
public:
    /// The most records that are looked at.
    static constexpr std::size_t kRecords = 50;
    /// Records that begin after this many bytes are not looked at.
    static constexpr std::size_t kBytes = 1024 * 1024;

    /// Reads the next text. Returns true once enough of it has been seen, so that the delimiter
    /// is settled; the rest of the text is then not needed.
    bool Feed(std::string_view text);
    /// The delimiter the text read so far tells (a record that the text left open counts as
    /// ended); final once `Feed` has returned true, or when the text ended.
    [[nodiscard]] char GetDelimiter() const;
    /// A candidate other than `delimiter` that splits every record seen into the same number of
    /// fields, more than one; 0 when none does. Says what else a text read as one column may be.
    [[nodiscard]] char GetAlternative(char delimiter) const;
    /// The number of records seen (one left open included).
    [[nodiscard]] std::size_t GetRecords() const;
    /// The fields that `delimiter`, one of the four, gives the first record.
    [[nodiscard]] std::size_t GetFirstFields(char delimiter) const;

private:
    static constexpr std::array<char, 4> kCandidates{',', ';', '\t', '|'};
    enum class State { LineStart, FieldStart, Unquoted, Quoted, QuotedQuote };
    struct Tally {
        std::array<std::size_t, 4> firstFields{};  // 0 until the first record has ended
        std::array<std::size_t, 4> agreeing{};     // records with as many fields as the first
        std::array<std::size_t, 4> textLike{};     // occurrences that look like punctuation in text
        std::size_t records = 0;
    };

    static void Count(Tally& tally, const std::array<std::size_t, 4>& occurrences);
    [[nodiscard]] Tally Final() const;

    State m_state = State::LineStart;
    Tally m_tally;
    std::array<std::size_t, 4> m_occurrences{};  // in the record being read
    int m_last = -1;                             // the candidate just read, outside quotes
    bool m_lastAfterDigit = false;               // it followed a digit
    bool m_previousDigit = false;
    std::uint64_t m_bytes = 0;
    bool m_done = false;
};
