// CsvRecordCount: the records of a CSV text and their field counts, found without taking the fields.
#pragma once

#include "CsvMachine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

/// Reads delimiter-separated values exactly as `CsvReader` does, by the same `CsvMachine` (the same
/// records, lines, quotes, field size limit and faults), but hands on only how many fields each record has: no field is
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
    void SetMaxFieldSize(std::size_t bytes) { m_machine.GetFields().SetMaxFieldSize(bytes); }

    /// Reads the next bytes of the input and hands on every record they complete. Returns false
    /// once the sink has asked to stop, or a field was too long; later calls then read nothing.
    bool Feed(std::string_view chunk);
    /// Ends the input and hands on the last record when it had no line break after it. Returns
    /// false when the sink stopped, or when the input ended inside a quoted field.
    bool Finish();

    /// The line on which the quoted field began that the input left open; 0 while none is.
    [[nodiscard]] std::uint64_t GetUnclosedQuoteLine() const { return m_machine.GetUnclosedQuoteLine(); }
    /// The line on which a field began that was longer than the limit; 0 while none was.
    [[nodiscard]] std::uint64_t GetOversizedFieldLine() const { return m_machine.GetOversizedFieldLine(); }
    /// The line that the next byte of input falls on, counted from 1.
    [[nodiscard]] std::uint64_t GetLine() const { return m_machine.GetLine(); }
    /// True while a record has begun that the input has not finished yet.
    [[nodiscard]] bool IsInsideRecord() const { return m_machine.IsInsideRecord(); }
    /// The delimiter that separates the fields.
    [[nodiscard]] char GetDelimiter() const { return m_machine.GetDelimiter(); }
    /// The number of records handed to the sink so far.
    [[nodiscard]] std::uint64_t GetRecordCount() const { return m_machine.GetRecordCount(); }

private:
    // The fields of the record being read, counted, and the bytes of the field being read.
    class Counting {
    public:
        static constexpr bool kCountsOnly = true;

        explicit Counting(Sink sink)
            : m_sink(std::move(sink))
        { }
        void SetMaxFieldSize(std::size_t bytes) { m_maxField = bytes; }
        void Begin(const char*) { m_size = 0; }
        // Checked as the field grows, as the reader checks it: the first field past the limit stops.
        bool Append(const char* from, const char* to) { return Grow(static_cast<std::size_t>(to - from)); }
        bool AppendLineFeed() { return Grow(1); }
        bool AddWhole(const char* from, const char* to)
        {
            if (static_cast<std::size_t>(to - from) > m_maxField)
                return false;
            ++m_ended;
            return true;
        }
        void End() { ++m_ended; }
        bool Hand(std::uint64_t line)
        {
            const bool goOn = m_sink(m_ended, line);
            m_ended = 0;
            return goOn;
        }
        void Keep(bool) { }

        // For runs taken a block at a time: whether `bytes` more fit in the field being read,
        // `fields` more ended, the field grown by `bytes`, or a new one begun with `bytes`.
        [[nodiscard]] bool Fits(std::size_t bytes) const { return m_size + bytes <= m_maxField; }
        [[nodiscard]] bool FitsAnyField(std::size_t bytes) const { return bytes <= m_maxField; }
        void EndSome(std::size_t fields) { m_ended += fields; }
        bool Grow(std::size_t bytes)
        {
            m_size += bytes;
            return m_size <= m_maxField;
        }
        void Restart(std::size_t bytes) { m_size = bytes; }

    private:
        Sink m_sink;
        std::size_t m_maxField = static_cast<std::size_t>(-1);
        std::size_t m_ended = 0;  // the fields of the open record that have ended
        std::size_t m_size = 0;   // the bytes of the field being read, as read
    };

    CsvMachine<Counting> m_machine;
};

namespace csv_record_count {

/// The names of the forms of `CsvRecordCount::Feed` that this processor can run, best first (a
/// form for AVX-512 where it was built, then the build's baseline). The best is chosen at the first
/// call; the tests take each in turn.
[[nodiscard]] std::vector<std::string_view> UsableInstructionSets();

/// The name of the form that runs now.
[[nodiscard]] std::string_view InstructionSetInUse() noexcept;

/// Makes the form called `name`, one of `UsableInstructionSets()`, run from now on; false, and no
/// change, for any other name. Not while a count runs on another thread.
bool UseInstructionSet(std::string_view name) noexcept;

}  // namespace csv_record_count
