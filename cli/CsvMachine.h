// CsvMachine: the states of a CSV reading, shared by the reader that takes the fields and the count that only counts
// them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

/// Reads delimiter-separated values as `CsvReader` describes them: records, lines, quotes, empty
/// lines, the field size limit and the faults. What becomes of a field's bytes is left to
/// `Fields`, which gathers them (`CsvReader`) or only counts the fields (`CsvRecordCount`):
///
///     void SetMaxFieldSize(std::size_t bytes);
///     void Begin(const char* at);                    // a field begins (at null: not in this chunk)
///     bool Append(const char* from, const char* to); // bytes of the field; false: it is too long
///     bool AppendLineFeed();                         // a CR inside quotes, read as LF; the same
///     bool AddWhole(const char* from, const char* to); // an unquoted field that lies whole in
///                                                    // the chunk, ended; the same
///     void End();                                    // the field being read has ended
///     bool Hand(std::uint64_t line);                 // the record is complete: to the sink,
///                                                    // whose answer it returns
///     void Keep(bool betweenFields);                 // a chunk ends inside a record
///     static constexpr bool kCountsOnly;             // true: fields may be taken a block at a
///                                                    // time (`TakePlainRun`), as counts, and
///                                                    // whole records too (`TakeRecords`)
///
/// and, where `kCountsOnly` is false, a quoted field whose quotes written twice are left so
/// (`TakeQuoted`), and whole records as the lines they are (`TakeLines`):
///
///     bool LeavesQuotesDoubled() const;              // whether such fields are taken at all
///     bool AddDoubled(const char* from, const char* to, std::size_t size);
///                                                    // such a field, ended, `size` bytes once
///                                                    // its quotes are undone; false: too long
///     std::size_t LinesFields() const;               // the most fields of a record taken so;
///                                                    // 0: none is
///     std::size_t MaxFieldSize() const;
///     bool HandLines(std::string_view lines, std::size_t rows, std::uint64_t line);
///                                                    // to the lines sink, whose answer it returns
///
/// `Feed` finds its stops by `Stops`: `Unquoted(at)`, the first delimiter, LF or CR at or after
/// `at` (or the end); `Quoted(at)`, the first quote, LF or CR; for a count, `PlainRun`; and for
/// lines, `Lines(at, fields, maxField, rows)`, the bytes of the records from `at` on that may be
/// taken as lines, and their number. A count also needs `Marks(block, quotes, delimiters,
/// lineFeeds, returns)`: those bytes of the 64 from `block` on, one bit a byte, `PrefixXor(bits)`:
/// bit i the xor of bits 0 to i, and `Fields` then `FitsAnyField(bytes)`: whether no field of that
/// many bytes can be too long.
template <class Fields> class CsvMachine {
public:
    CsvMachine(Fields fields, char delimiter, std::uint64_t firstLine)
        : m_fields(std::move(fields))
        , m_delimiter(delimiter)
        , m_line(firstLine)
        , m_recordLine(firstLine)
        , m_fieldLine(firstLine)
    { }

    [[nodiscard]] Fields& GetFields() { return m_fields; }
    [[nodiscard]] const Fields& GetFields() const { return m_fields; }

    /// Reads the bytes [at, end), which `stops` was made for, handing on every record they
    /// complete. False once the sink asked to stop or a field was too long.
    template <class Stops> bool Feed(const char* at, const char* end, Stops stops);
    /// Ends the input, handing on the last record when no line break followed it. False when the
    /// reading had stopped, or the input ended inside quotes.
    bool Finish();

    [[nodiscard]] std::uint64_t GetUnclosedQuoteLine() const { return m_unclosedQuoteLine; }
    [[nodiscard]] std::uint64_t GetOversizedFieldLine() const { return m_oversizedLine; }
    [[nodiscard]] std::uint64_t GetLine() const { return m_line; }
    [[nodiscard]] bool IsInsideRecord() const { return m_recordOpen; }
    [[nodiscard]] char GetDelimiter() const { return m_delimiter; }
    [[nodiscard]] std::uint64_t GetRecordCount() const { return m_records; }

private:
    enum class State {
        FieldStart,     // before the first byte of a field, or of a record
        AfterCr,        // a CR has ended a line outside quotes: an LF next belongs to it
        Unquoted,       // inside a field without quotes
        Quoted,         // inside quotes
        QuotedQuote,    // a quote inside quotes: closes the field, or is the first of ""
        QuotedAfterCr,  // a CR inside quotes has become LF: an LF next belongs to it
    };

    void BeginField(const char* at)
    {
        m_fieldLine = m_line;
        m_fields.Begin(at);
    }
    void Oversized(std::uint64_t line)
    {
        m_oversizedLine = line;
        m_stopped = true;
    }
    void EndRecord()
    {
        if (m_stopped)
            return;  // by a field too long, whose record is not handed on
        ++m_records;
        const bool goOn = m_fields.Hand(m_recordLine);
        m_recordOpen = false;
        m_state = State::FieldStart;
        if (!goOn)
            m_stopped = true;
    }
    // A line break outside quotes, after the record on its line (if any) has ended.
    void EndLine(char lineBreak)
    {
        ++m_line;
        if (lineBreak == '\r' && !m_stopped)
            m_state = State::AfterCr;
    }
    template <class Stops> bool TakeQuoted(const char*& at, const char* end, Stops& stops);
    template <class Stops> bool TakePlainRun(const char*& at, Stops& stops);
    template <class Stops> bool TakeLines(const char*& at, Stops& stops);
    template <class Stops> bool TakeRecords(const char*& at, const char* end, Stops& stops);

    Fields m_fields;
    char m_delimiter;
    State m_state = State::FieldStart;
    bool m_recordOpen = false;
    bool m_stopped = false;
    bool m_finished = false;

    std::uint64_t m_line;
    std::uint64_t m_recordLine;
    std::uint64_t m_fieldLine;
    std::uint64_t m_quoteLine = 0;
    std::uint64_t m_unclosedQuoteLine = 0;
    std::uint64_t m_oversizedLine = 0;
    std::uint64_t m_records = 0;
    std::uint32_t m_recordsUntilBlocks = 0;  // records left to the bytes before `TakeRecords` tries again
};

template <class Fields>
template <class Stops>
bool CsvMachine<Fields>::Feed(const char* at, const char* const end, Stops stops)
{
    if (m_stopped || m_finished)
        return false;
    while (at < end && !m_stopped) {
        switch (m_state) {
        case State::AfterCr:
            m_state = State::FieldStart;
            if (*at == '\n') {
                ++at;
                break;
            }
            [[fallthrough]];
        case State::FieldStart: {
            if (!m_recordOpen) {
                if constexpr (!Fields::kCountsOnly) {
                    if (TakeLines(at, stops))
                        break;
                }
                if (*at == '\n' || *at == '\r') {  // an empty line
                    EndLine(*at++);
                    break;
                }
                if constexpr (Fields::kCountsOnly) {
                    if (m_recordsUntilBlocks != 0)
                        --m_recordsUntilBlocks;
                    else if (TakeRecords(at, end, stops))
                        break;
                }
                m_recordOpen = true;
                m_recordLine = m_line;
            }
            if (*at == '"') {
                if constexpr (!Fields::kCountsOnly) {
                    if (TakeQuoted(at, end, stops))
                        break;
                }
                m_quoteLine = m_line;
                ++at;
                BeginField(at);
                m_state = State::Quoted;
                break;
            }
            if constexpr (Fields::kCountsOnly) {
                BeginField(at);
                if (TakePlainRun(at, stops))
                    break;
            }
            // Most fields end within the chunk they begin in: those are taken at once.
            const char* const stop = stops.Unquoted(at);
            if (stop < end) {
                if (!m_fields.AddWhole(at, stop)) {
                    Oversized(m_line);
                    break;
                }
                at = stop + 1;
                if (*stop != m_delimiter) {
                    EndRecord();
                    EndLine(*stop);
                }
                break;
            }
            BeginField(at);
            m_state = State::Unquoted;
            if (!m_fields.Append(at, end))
                Oversized(m_fieldLine);
            at = end;
            break;
        }
        case State::Unquoted: {
            if constexpr (Fields::kCountsOnly) {
                if (TakePlainRun(at, stops))
                    break;
            }
            const char* const stop = stops.Unquoted(at);
            if (!m_fields.Append(at, stop)) {
                Oversized(m_fieldLine);
                break;
            }
            at = stop;
            if (at == end)
                break;
            m_fields.End();
            if (*at == m_delimiter) {
                m_state = State::FieldStart;
            } else {
                EndRecord();
                EndLine(*at);
            }
            ++at;
            break;
        }
        case State::Quoted: {
            const char* stop = stops.Quoted(at);
            while (stop < end && *stop == '\n') {  // a line break that stays in the field
                ++m_line;
                stop = stops.Quoted(stop + 1);
            }
            if (!m_fields.Append(at, stop)) {
                Oversized(m_fieldLine);
                break;
            }
            at = stop;
            if (at == end)
                break;
            if (*at == '"') {
                m_state = State::QuotedQuote;
            } else {
                ++m_line;
                if (!m_fields.AppendLineFeed()) {
                    Oversized(m_fieldLine);
                    break;
                }
                m_state = State::QuotedAfterCr;
            }
            ++at;
            break;
        }
        case State::QuotedQuote:
            if (*at == '"') {
                if (!m_fields.Append(at, at + 1)) {
                    Oversized(m_fieldLine);
                    break;
                }
                ++at;
                m_state = State::Quoted;
            } else {
                m_state = State::Unquoted;  // the quotes are closed; what follows is read as unquoted
            }
            break;
        case State::QuotedAfterCr:
            if (*at == '\n')
                ++at;
            m_state = State::Quoted;
            break;
        }
    }
    if (!m_stopped && m_recordOpen)
        m_fields.Keep(m_state == State::FieldStart);
    return !m_stopped;
}

template <class Fields> bool CsvMachine<Fields>::Finish()
{
    if (m_stopped || m_finished)
        return false;
    m_finished = true;
    switch (m_state) {
    case State::FieldStart:
        if (m_recordOpen) {  // the input ended after a delimiter: the last field is empty
            BeginField(nullptr);
            m_fields.End();
            EndRecord();
        }
        break;
    case State::AfterCr:
        break;
    case State::Unquoted:
    case State::QuotedQuote:
        m_fields.End();
        EndRecord();
        break;
    case State::Quoted:
    case State::QuotedAfterCr:
        m_unclosedQuoteLine = m_quoteLine;
        return false;
    }
    return !m_stopped;
}

// At a quote that opens a field: the whole field at once when it lies in the chunk with what ends
// it, closed right before a delimiter or line break, with no CR or LF inside. Its bytes between
// the quotes are the field when no quote in it is written twice; otherwise the fields take them
// as they stand, when they take such fields, and the bytes are left to the states when they do
// not. Advances `at` past the field and what ends it and returns true when it took the field.
template <class Fields>
template <class Stops>
bool CsvMachine<Fields>::TakeQuoted(const char*& at, const char* const end, Stops& stops)
{
    const char* const begin = at + 1;
    std::size_t doubled = 0;
    const char* stop = stops.Quoted(begin);
    for (; stop + 1 < end && *stop == '"' && stop[1] == '"'; stop = stops.Quoted(stop + 2))
        ++doubled;
    if (stop + 1 >= end || *stop != '"')
        return false;
    const char after = stop[1];
    if (after != m_delimiter && after != '\n' && after != '\r')
        return false;
    if (doubled != 0 && !m_fields.LeavesQuotesDoubled())
        return false;
    m_fieldLine = m_line;
    const bool fits = doubled == 0 ? m_fields.AddWhole(begin, stop)
                                   : m_fields.AddDoubled(begin, stop, static_cast<std::size_t>(stop - begin) - doubled);
    if (!fits) {
        Oversized(m_line);
        return true;
    }
    at = stop + 2;
    if (after != m_delimiter) {
        EndRecord();
        EndLine(after);
    }
    return true;
}

// A count inside an unquoted field (or at its start): the rest of the block that `at` lies in at
// once, when that holds only delimiters and records that end with LF (no quote, no CR, no empty
// line) and no field can grow past the limit there. Advances `at` and returns true when it did.
template <class Fields> template <class Stops> bool CsvMachine<Fields>::TakePlainRun(const char*& at, Stops& stops)
{
    std::uint64_t delimiters = 0;
    std::uint64_t lineFeeds = 0;
    std::size_t length = 0;
    if (!stops.PlainRun(at, delimiters, lineFeeds, length) || !m_fields.Fits(length))
        return false;
    const auto fromBit = [](std::size_t bit) { return bit >= 64 ? 0 : ~std::uint64_t{0} << bit; };
    std::size_t recordFrom = 0;  // where the record being read began in the run
    for (; lineFeeds != 0 && !m_stopped; lineFeeds &= lineFeeds - 1) {
        const auto lineFeed = static_cast<std::size_t>(std::countr_zero(lineFeeds));
        const std::uint64_t before = (std::uint64_t{1} << lineFeed) - 1;
        m_fields.EndSome(static_cast<std::size_t>(std::popcount(delimiters & before & fromBit(recordFrom))) + 1);
        EndRecord();
        EndLine('\n');
        recordFrom = lineFeed + 1;
        if (recordFrom < length) {
            m_recordOpen = true;
            m_recordLine = m_line;
        }
    }
    at += length;
    if (m_stopped || recordFrom == length)  // the run ends with its last record: FieldStart, as EndRecord left it
        return true;
    const std::uint64_t tail = delimiters & fromBit(recordFrom);
    if (tail == 0) {
        if (recordFrom == 0) {
            m_fields.Grow(length);
        } else {
            m_fieldLine = m_line;
            m_fields.Restart(length - recordFrom);
        }
        m_state = State::Unquoted;
    } else {
        m_fields.EndSome(static_cast<std::size_t>(std::popcount(tail)));
        const auto last = static_cast<std::size_t>(63 - std::countl_zero(tail));
        m_fieldLine = m_line;
        m_fields.Restart(length - last - 1);
        m_state = last + 1 == length ? State::FieldStart : State::Unquoted;
    }
    return true;
}

// At the start of a record: the records from `at` on that the fields take as the lines they are,
// when there are any. Advances `at` past them and returns true when it did.
template <class Fields> template <class Stops> bool CsvMachine<Fields>::TakeLines(const char*& at, Stops& stops)
{
    const std::size_t fields = m_fields.LinesFields();
    if (fields == 0)
        return false;
    std::size_t rows = 0;
    const std::size_t bytes = stops.Lines(at, fields, m_fields.MaxFieldSize(), rows);
    if (rows == 0)
        return false;
    m_records += rows;
    const bool goOn = m_fields.HandLines({at, bytes}, rows, m_line);
    m_line += rows;
    at += bytes;
    if (!goOn)
        m_stopped = true;
    return true;
}

// A count at the start of a record: the whole records from `at` on, 64 bytes at a time, as long as
// the blocks show them ordinary: quotes that open at a field's start and close before a
// delimiter, LF or doubled quote, no CR, no empty line, no record longer than a field may be.
// Anything else is left to the bytes, from the start of its record, and so found and told as
// they tell it. Advances `at` past the records taken and returns true when there were any.
template <class Fields>
template <class Stops>
bool CsvMachine<Fields>::TakeRecords(const char*& at, const char* const end, Stops& stops)
{
    constexpr std::ptrdiff_t kBlock = 64;
    const auto below = [](std::size_t bit) { return bit >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bit) - 1; };
    // A block holds a few delimiters and seldom a line feed in quotes: cheaper so than a
    // population count where the processor has no instruction for it.
    const auto sparseCount = [](std::uint64_t bits) {
        std::size_t count = 0;
        for (; bits != 0; bits &= bits - 1)
            ++count;
        return count;
    };
    bool taken = false;
    const char* block = at;
    // What the block before left, as bits for the first byte of the next.
    std::uint64_t inQuotes = 0;       // all ones: inside quotes
    std::uint64_t fieldStart = 1;     // a field begins
    std::uint64_t afterClosing = 0;   // quotes were just closed
    std::uint64_t lineStart = 1;      // a line begins
    std::size_t delimitersSoFar = 0;  // of the open record
    std::size_t lineFeedsSoFar = 0;   // in quotes, of the open record
    while (end - block >= kBlock) {
        std::uint64_t quotes = 0;
        std::uint64_t delimiters = 0;
        std::uint64_t lineFeeds = 0;
        std::uint64_t returns = 0;
        stops.Marks(block, quotes, delimiters, lineFeeds, returns);
        const std::uint64_t inside = stops.PrefixXor(quotes) ^ inQuotes;  // an opening quote and what follows it
        const std::uint64_t closing = quotes & ~inside;
        const std::uint64_t lineEnds = lineFeeds & ~inside;
        const std::uint64_t separators = (delimiters & ~inside) | lineEnds;
        const std::uint64_t starts = (separators << 1) | fieldStart;
        const std::uint64_t closed = (closing << 1) | afterClosing;
        const std::uint64_t odd = returns | (quotes & inside & ~(starts | closed))
            | (closed & ~(delimiters | lineFeeds | quotes)) | (lineEnds & ((lineEnds << 1) | lineStart));
        const std::size_t limit = odd == 0 ? 64 : static_cast<std::size_t>(std::countr_zero(odd));
        std::size_t from = 0;  // where the open record's bytes in the block begin
        for (std::uint64_t ends = lineEnds & below(limit); ends != 0; ends &= ends - 1) {
            const auto lineFeed = static_cast<std::size_t>(std::countr_zero(ends));
            const std::uint64_t record = below(lineFeed) & ~below(from);
            if (!m_fields.FitsAnyField(static_cast<std::size_t>(block + lineFeed - at))) {
                m_recordsUntilBlocks = taken ? 0 : 16;
                return taken;
            }
            m_recordOpen = true;
            m_recordLine = m_line;
            m_line += lineFeedsSoFar + sparseCount(lineFeeds & inside & record);
            m_fields.EndSome(delimitersSoFar + sparseCount(delimiters & ~inside & record) + 1);
            EndRecord();
            EndLine('\n');
            taken = true;
            at = block + lineFeed + 1;
            delimitersSoFar = 0;
            lineFeedsSoFar = 0;
            from = lineFeed + 1;
            if (m_stopped)
                return true;
        }
        if (limit < 64) {
            m_recordsUntilBlocks = taken ? 0 : 16;  // a record the bytes read: not looked at again soon
            return taken;
        }
        const std::uint64_t rest = ~below(from);
        delimitersSoFar += sparseCount(delimiters & ~inside & rest);
        lineFeedsSoFar += sparseCount(lineFeeds & inside & rest);
        inQuotes = (inside >> 63) != 0 ? ~std::uint64_t{0} : 0;
        fieldStart = separators >> 63;
        afterClosing = closing >> 63;
        lineStart = lineEnds >> 63;
        block += kBlock;
    }
    return taken;
}
