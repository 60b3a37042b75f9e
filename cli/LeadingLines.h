// LeadingLines: the lines at the start of a CSV text that hold no record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Takes the lines off the start of a CSV text that are no records: first the `skip` lines that
/// are to be left unread (a preamble above the header; LF, CRLF and a lone CR each end one, quotes
/// or not), then a line "sep=X", which spreadsheets write to name the delimiter X.
///
///     LeadingLines leading(2);
///     const std::string_view rest = leading.Feed(text, atEnd);
///     if (leading.IsDone()) ... read `rest` as CSV, from line leading.GetLines() + 1
class LeadingLines {
public:
    /// Leaves the first `skip` lines unread.
    explicit LeadingLines(std::uint64_t skip);

    /// Reads the next text, `atEnd` when it is the last. Returns the text after the leading
    /// lines: empty until they are over, then a view into `text` or into this object, valid until
    /// the next call.
    std::string_view Feed(std::string_view text, bool atEnd);
    /// True once the leading lines are over.
    [[nodiscard]] bool IsDone() const { return m_done; }
    /// The lines taken off so far.
    [[nodiscard]] std::uint64_t GetLines() const { return m_lines; }
    /// The delimiter that a "sep=" line named; nothing when there was none.
    [[nodiscard]] std::optional<char> GetDelimiter() const { return m_delimiter; }

private:
    std::uint64_t m_toSkip;
    std::uint64_t m_lines = 0;
    bool m_afterCr = false;  // a CR ended the last line taken off: an LF next belongs to it
    bool m_done = false;
    std::string m_held;  // the start of a line that may be "sep=X"
    std::optional<char> m_delimiter;
};
