// CsvReader: splits comma-separated values into records as the bytes arrive.
#pragma once

#include "CsvMachine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// A streaming reader of delimiter-separated values (RFC 4180), fed UTF-8 text in chunks of any
/// size.
///
/// Fields are separated by the delimiter (a comma unless said otherwise); records end with LF,
/// CRLF or a lone CR. Empty lines outside quotes are skipped, wherever they are. A field in double
/// quotes may hold delimiters, line breaks and quotes written twice (`""` for `"`); inside quotes,
/// CRLF and a lone CR become LF. Lenient with what RFC 4180 does not allow: a quote inside an
/// unquoted field is an ordinary character, and text after a closing quote continues the field
/// (`"a" ,b` reads as `a ` and `b`).
///
/// Each complete record goes to the sink as views that are valid only during that call. Fields
/// that lie whole in the current chunk and need no change are views into it; the rest are
/// gathered in a buffer that is reused, so reading allocates nothing per field.
///
///     CsvReader reader([](CsvReader::Record fields, std::uint64_t line) {
///         std::printf("line %llu: %zu fields\n", static_cast<unsigned long long>(line), fields.size());
///         return true;
///     }, ';');
///     while ((n = read(fd, buffer, sizeof buffer)) > 0)
///         if (!reader.Feed({buffer, static_cast<std::size_t>(n)}))
///             break;
///     if (!reader.Finish() && reader.GetUnclosedQuoteLine() != 0)
///         std::fprintf(stderr, "line %llu: quote not closed\n", ...);
class CsvReader {
public:
    /// The fields of one record, in order; never empty.
    using Record = std::span<const std::string_view>;
    /// Receives each record and the line it begins on, counted from 1 (LF, CRLF and a lone CR
    /// each end a line). Returns false to stop reading.
    using Sink = std::function<bool(Record fields, std::uint64_t line)>;

    /// Receives `rows` records at once as the lines they are (see `SetLinesSink`), each ending in
    /// LF, the first on `line`. Returns false to stop reading.
    using LinesSink = std::function<bool(std::string_view lines, std::size_t rows, std::uint64_t line)>;

    /// A reader that hands its records to `sink`, with fields separated by `delimiter` (not a
    /// quote, CR or LF), counting lines from `firstLine` (lines above the text not read).
    explicit CsvReader(Sink sink, char delimiter = ',', std::uint64_t firstLine = 1);

    /// Makes a field longer than `bytes` stop the reading (see `GetOversizedFieldLine`), so that
    /// an input without delimiters or line breaks cannot take all memory. No limit by default.
    void SetMaxFieldSize(std::size_t bytes) { m_machine.GetFields().SetMaxFieldSize(bytes); }

    /// From now on, a run of records that are each a line of at most `fields` fields, with no
    /// quote, CR or byte marked in the `lookAt` marks given to `Feed`, no empty line among them
    /// and no field longer than `SetMaxFieldSize` allows, goes to `sink` as its lines, as many as
    /// a chunk holds, instead of to the record sink one by one. Only a `Feed` with marks does so.
    void SetLinesSink(LinesSink sink, std::size_t fields)
    {
        m_machine.GetFields().SetLinesSink(std::move(sink), fields);
    }

    /// From now on (`leave` true), a quoted field that lies whole in a chunk, holds a quote
    /// written twice and is closed right before a delimiter or line break may go to the record
    /// sink as the bytes between its quotes, each quote in them still written twice, instead of
    /// as a copy with them undone: `GetQuotesLeftDoubled` says which fields are so. A sink that
    /// can work on such text spares the copy. Off by default.
    void SetQuotesLeftDoubled(bool leave) { m_machine.GetFields().SetQuotesLeftDoubled(leave); }
    /// During a call of the record sink, one flag for each field of the record: not zero for a
    /// field whose quotes are left written twice (see `SetQuotesLeftDoubled`). Empty or all zero
    /// when no field of the record is so.
    [[nodiscard]] std::span<const unsigned char> GetQuotesLeftDoubled() const
    {
        return m_machine.GetFields().QuotesLeftDoubled();
    }

    /// Reads the next bytes of the input and hands on every record they complete. Returns false
    /// once the sink has asked to stop; later calls then read nothing.
    bool Feed(std::string_view chunk);
    /// `Feed`, with the chunk's stops marked already (`text_scan::MarkStructure`, with this
    /// reader's delimiter), so that the fields are found by their marks instead of by a look at
    /// their bytes.
    bool Feed(std::string_view chunk, const std::uint64_t* fieldEnds, const std::uint64_t* quotedStops,
        const std::uint64_t* lookAt = nullptr);
    /// Ends the input and hands on the last record when it had no line break after it. Returns
    /// false when the sink stopped, or when the input ended inside a quoted field.
    bool Finish();

    /// The line on which the quoted field began that the input left open; 0 while none is.
    [[nodiscard]] std::uint64_t GetUnclosedQuoteLine() const { return m_machine.GetUnclosedQuoteLine(); }
    /// The line on which a field began that was longer than `SetMaxFieldSize` allows, which
    /// stopped the reading; 0 while none was.
    [[nodiscard]] std::uint64_t GetOversizedFieldLine() const { return m_machine.GetOversizedFieldLine(); }
    /// The line that the next byte of input falls on, counted from 1; during a call of the sink,
    /// the line its record ends on.
    [[nodiscard]] std::uint64_t GetLine() const { return m_machine.GetLine(); }
    /// True while a record has begun that the input has not finished yet.
    [[nodiscard]] bool IsInsideRecord() const { return m_machine.IsInsideRecord(); }
    /// The delimiter that separates the fields.
    [[nodiscard]] char GetDelimiter() const { return m_machine.GetDelimiter(); }
    /// The number of records handed to the sink so far.
    [[nodiscard]] std::uint64_t GetRecordCount() const { return m_machine.GetRecordCount(); }

private:
    // What the reading does with the bytes of the fields: takes them as views into the chunk
    // where it can, and gathers the rest in a buffer that is reused.
    class Gathering {
    public:
        static constexpr bool kCountsOnly = false;

        explicit Gathering(Sink sink)
            : m_sink(std::move(sink))
        { }
        void SetMaxFieldSize(std::size_t bytes) { m_maxField = bytes; }
        void SetLinesSink(LinesSink sink, std::size_t fields)
        {
            m_linesSink = std::move(sink);
            m_linesFields = fields;
        }
        void SetQuotesLeftDoubled(bool leave) { m_leaveDoubled = leave; }
        [[nodiscard]] bool LeavesQuotesDoubled() const { return m_leaveDoubled; }
        [[nodiscard]] std::span<const unsigned char> QuotesLeftDoubled() const { return m_doubled; }
        [[nodiscard]] std::size_t LinesFields() const { return m_linesFields; }
        [[nodiscard]] std::size_t MaxFieldSize() const { return m_maxField; }
        bool HandLines(std::string_view lines, std::size_t rows, std::uint64_t line)
        {
            return m_linesSink(lines, rows, line);
        }
        void Begin(const char* at);
        bool Append(const char* from, const char* to);
        bool AppendLineFeed();
        bool AddWhole(const char* from, const char* to);
        bool AddDoubled(const char* from, const char* to, std::size_t size);
        void End();
        bool Hand(std::uint64_t line);
        void Keep(bool betweenFields);

    private:
        // A finished field of the current record: a view into the chunk, or a place in m_scratch.
        struct Field {
            const char* data;  // null when the field lies in m_scratch
            std::size_t offset;
            std::size_t size;
            bool doubled = false;  // a view of the bytes between its quotes, each quote written twice
        };

        void MoveFinishedFields();
        void MoveToScratch();

        Sink m_sink;
        LinesSink m_linesSink;
        std::size_t m_linesFields = 0;
        std::size_t m_maxField = static_cast<std::size_t>(-1);
        bool m_leaveDoubled = false;
        bool m_anyDoubled = false;  // among m_fields
        // The field being read: a view [m_viewBegin, m_viewEnd) into the chunk, or, once it could
        // not stay one, the tail of m_scratch from m_fieldOffset.
        bool m_fieldInScratch = false;
        const char* m_viewBegin = nullptr;
        const char* m_viewEnd = nullptr;
        std::size_t m_fieldOffset = 0;

        std::vector<Field> m_fields;
        std::size_t m_firstViewField = 0;  // m_fields before this one all lie in m_scratch
        std::vector<std::string_view> m_views;
        std::vector<unsigned char> m_doubled;  // of the record being handed; empty when none is
        std::string m_scratch;
    };

    CsvMachine<Gathering> m_machine;
};
