// DelimiterSearch: which delimiter a CSV text uses, told by its first record.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

/// Finds the delimiter of a CSV text from its first record (blank lines before it are skipped):
/// of comma, semicolon, tab and "|", the one that occurs most often outside quotes, and comma
/// when none occurs or two occur equally often. Each is counted as the reader would read the
/// record with it as the delimiter, quotes and all.
///
///     DelimiterSearch search;
///     while (more && !search.Feed(text)) ...
///     CsvReader reader(sink, search.GetDelimiter());
class DelimiterSearch {
public:
    /// Reads the next text. Returns true once the first record is complete for every delimiter,
    /// so that the delimiter is settled; the rest of the text is then not needed.
    bool Feed(std::string_view text);
    /// The delimiter the text read so far tells; final once `Feed` has returned true, or when
    /// the text ended.
    [[nodiscard]] char GetDelimiter() const;

private:
    enum class State { FieldStart, Unquoted, Quoted, QuotedQuote, Done };
    struct Candidate {
        char delimiter;
        State state = State::FieldStart;
        std::size_t count = 0;
    };

    bool m_recordBegun = false;
    std::array<Candidate, 4> m_candidates{{{','}, {';'}, {'\t'}, {'|'}}};
};
