// CsvRecordCount: the records of a CSV text and their field counts, found without taking the fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

/// Reads delimiter-separated values exactly as `CsvReader` does (the same records, lines, quotes,
/// field size limit and faults), but hands on only how many fields each record has: no field is
/// gathered, copied or looked at beyond its structural bytes. A paged set's counting pass needs
/// no more before the pages are written, and so costs a fraction of a reading.
///
///     CsvRecordCount count([](std::size_t fields, std::uint64_t line) { return fields <= 5; }, ';');
///     while ((n = read(fd, buffer, sizeof buffer)) > 0)
///         if (!count.Feed({buffer, static_cast<std::size_t>(n)}))
///             break;
///     if (!count.Finish() && count.GetUnclosedQuoteLine() != 0) ...
class CsvRecordCount {
public:
    /// Receives the number of fields of each record (at least one) and the line it begins on,
    /// counted from 1. Returns false to stop reading.
    using Sink = std::function<bool(std::size_t fields, std::uint64_t line)>;

    /// A count that hands its records to `sink`, with fields separated by `delimiter` (not a
    /// quote, CR or LF), counting lines from `firstLine`.
    explicit CsvRecordCount(Sink sink, char delimiter = ',', std::uint64_t firstLine = 1);

    /// Makes a field longer than `bytes` (as read: "" counts one byte, CRLF in quotes one) stop
    /// the reading, as `CsvReader::SetMaxFieldSize` does. No limit by default.
    void SetMaxFieldSize(std::size_t bytes) { m_maxField = bytes; }

    /// Reads the next bytes of the input and hands on every record they complete. Returns false
    /// once the sink has asked to stop, or a field was too long; later calls then read nothing.
    bool Feed(std::string_view chunk);
    /// Ends the input and hands on the last record when it had no line break after it. Returns
    /// false when the sink stopped, or when the input ended inside a quoted field.
    bool Finish();

    /// The line on which the quoted field began that the input left open; 0 while none is.
    [[nodiscard]] std::uint64_t GetUnclosedQuoteLine() const { return m_unclosedQuoteLine; }
    /// The line on which a field began that was longer than the limit; 0 while none was.
    [[nodiscard]] std::uint64_t GetOversizedFieldLine() const { return m_oversizedLine; }
    /// The line that the next byte of input falls on, counted from 1.
    [[nodiscard]] std::uint64_t GetLine() const { return m_line; }
    /// True while a record has begun that the input has not finished yet.
    [[nodiscard]] bool IsInsideRecord() const { return m_recordOpen; }
    /// The number of records handed to the sink so far.
    [[nodiscard]] std::uint64_t GetRecordCount() const { return m_records; }

private:
    // The states of `CsvReader`, for the same reading.
    enum class State { FieldStart, AfterCr, Unquoted, Quoted, QuotedQuote, QuotedAfterCr };

    void BeginField();
    bool Grow(std::size_t bytes);
    void EndRecord();
    void EndLine(char lineBreak);

    Sink m_sink;
    char m_delimiter;
    State m_state = State::FieldStart;
    bool m_recordOpen = false;
    bool m_stopped = false;
    bool m_finished = false;

    std::size_t m_fields = 0;     // the fields of the open record that have ended
    std::size_t m_fieldSize = 0;  // the bytes of the field being read, as read
    std::uint64_t m_line = 1;
    std::uint64_t m_recordLine = 1;
    std::uint64_t m_fieldLine = 1;
    std::uint64_t m_quoteLine = 0;
    std::uint64_t m_unclosedQuoteLine = 0;
    std::uint64_t m_oversizedLine = 0;
    std::uint64_t m_records = 0;
    std::size_t m_maxField = static_cast<std::size_t>(-1);
};
