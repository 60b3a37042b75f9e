#include "CsvReader.h"

#include "ByteScan.h"
#include "TextScan.h"

#include <bit>
#include <utility>

CsvReader::CsvReader(Sink sink, char delimiter, std::uint64_t firstLine)
    : m_sink(std::move(sink))
    , m_delimiter(delimiter)
    , m_line(firstLine)
    , m_recordLine(firstLine)
{ }

bool CsvReader::Feed(std::string_view chunk)
{
    return Feed(chunk, nullptr, nullptr);
}

namespace {

// The number of bits set, without the library call that a processor without POPCNT gets.
constexpr std::size_t CountBits(std::uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<std::size_t>((x * 0x0101010101010101ull) >> 56);
}

}  // namespace

// The records from `from` on that are lines the lines sink may take, up to the first that is not;
// a word of marks at a time. A byte that both marks stop at is a CR or LF, one that only the
// field ends have is a delimiter, one that only the quoted stops have a quote.
CsvReader::Lines CsvReader::FindLines(std::string_view chunk, std::size_t from, const std::uint64_t* fieldEnds,
    const std::uint64_t* quotedStops, const std::uint64_t* lookAt) const
{
    Lines lines;
    std::size_t lineStart = from;
    std::size_t fields = 1;
    const std::size_t words = text_scan::MarkWords(chunk.size());
    std::uint64_t after = ~std::uint64_t{0} << (from % 64);  // the bits of the bytes from lineStart on
    for (std::size_t word = from / 64; word < words; ++word, after = ~std::uint64_t{0}) {
        const std::uint64_t ends = fieldEnds[word] & after;
        const std::uint64_t stops = quotedStops[word] & after;
        std::uint64_t lineEnds = ends & stops;
        std::uint64_t delimiters = ends & ~stops;
        std::uint64_t odd = (stops & ~ends) | (lookAt[word] & after);
        while (lineEnds != 0) {
            const std::uint64_t end = lineEnds & -lineEnds;
            const std::uint64_t before = end - 1;
            fields += CountBits(delimiters & before);
            const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(end));
            // A CR, an empty line, a quote, a byte to look at or a line that may hold a field too
            // long ends the run.
            if ((odd & before) != 0 || fields > m_linesFields || chunk[at] != '\n' || at == lineStart
                || at - lineStart > m_maxField)
                return lines;
            ++lines.rows;
            lines.bytes = at + 1 - from;
            lineStart = at + 1;
            fields = 1;
            const std::uint64_t later = ~(before | end);
            lineEnds &= later;
            delimiters &= later;
            odd &= later;
        }
        fields += CountBits(delimiters);
        if (odd != 0 || fields > m_linesFields)
            return lines;
    }
    return lines;
}

bool CsvReader::Feed(std::string_view chunk, const std::uint64_t* fieldEnds, const std::uint64_t* quotedStops,
    const std::uint64_t* lookAt)
{
    if (m_stopped || m_finished)
        return false;
    const char* at = chunk.data();
    const char* const end = at + chunk.size();
    const auto delimiter = static_cast<unsigned char>(m_delimiter);
    // The end of an unquoted field's bytes: the first delimiter, LF or CR, or `end`; by the marks
    // where they are given.
    const auto unquotedEnd = [&](const char* from) {
        if (fieldEnds != nullptr)
            return chunk.data()
                + text_scan::NextMarked(fieldEnds, static_cast<std::size_t>(from - chunk.data()), chunk.size());
        return byte_scan::FindAnyOf(from, end, delimiter, '\n', '\r');
    };
    // Inside quotes: the first quote, CR or LF.
    const auto quotedStop = [&](const char* from) {
        if (quotedStops != nullptr)
            return chunk.data()
                + text_scan::NextMarked(quotedStops, static_cast<std::size_t>(from - chunk.data()), chunk.size());
        return byte_scan::FindAny<'"', '\r', '\n'>(from, end);
    };
    while (at < end && !m_stopped) {
        switch (m_state) {
        case State::AfterCr:
            m_state = State::FieldStart;
            if (*at == '\n') {
                ++at;
                break;
            }
            [[fallthrough]];
        case State::FieldStart:
            if (!m_recordOpen) {
                if (m_linesFields != 0 && fieldEnds != nullptr && lookAt != nullptr) {
                    const Lines lines
                        = FindLines(chunk, static_cast<std::size_t>(at - chunk.data()), fieldEnds, quotedStops, lookAt);
                    if (lines.rows != 0) {
                        m_records += lines.rows;
                        const bool goOn = m_linesSink({at, lines.bytes}, lines.rows, m_line);
                        m_line += lines.rows;
                        at += lines.bytes;
                        if (!goOn)
                            m_stopped = true;
                        break;
                    }
                }
                if (*at == '\n' || *at == '\r') {  // an empty line
                    EndLine(at++);
                    break;
                }
                m_recordOpen = true;
                m_recordLine = m_line;
            }
            if (*at == '"') {
                m_quoteLine = m_line;
                ++at;
                BeginField(at);
                m_state = State::Quoted;
            } else {
                // Most fields end within the chunk they begin in: those are taken as views at once.
                const char* const stop = unquotedEnd(at);
                if (stop < end) {
                    if (static_cast<std::size_t>(stop - at) > m_maxField) {
                        Oversized(m_line);
                        break;
                    }
                    m_fields.push_back({at, 0, static_cast<std::size_t>(stop - at)});
                    at = stop + 1;
                    if (*stop != m_delimiter) {
                        EndRecord();
                        EndLine(stop);
                    }
                    break;
                }
                BeginField(at);
                m_state = State::Unquoted;
            }
            break;
        case State::Unquoted: {
            const char* const stop = unquotedEnd(at);
            Append(at, stop);
            at = stop;
            if (at == end)
                break;
            EndField();
            if (*at == m_delimiter) {
                m_state = State::FieldStart;
            } else {
                EndRecord();
                EndLine(at);
            }
            ++at;
            break;
        }
        case State::Quoted: {
            const char* stop = quotedStop(at);
            while (stop < end && *stop == '\n') {  // a line break that stays in the field
                ++m_line;
                stop = quotedStop(stop + 1);
            }
            Append(at, stop);
            at = stop;
            if (at == end)
                break;
            if (*at == '"') {
                m_state = State::QuotedQuote;
            } else {
                ++m_line;
                AppendLineFeed();
                m_state = State::QuotedAfterCr;
            }
            ++at;
            break;
        }
        case State::QuotedQuote:
            if (*at == '"') {
                Append(at, at + 1);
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
    KeepPendingRecord();
    return !m_stopped;
}

bool CsvReader::Finish()
{
    if (m_stopped || m_finished)
        return false;
    m_finished = true;
    switch (m_state) {
    case State::FieldStart:
        if (m_recordOpen) {  // the input ended after a delimiter: the last field is empty
            BeginField(nullptr);
            EndField();
            EndRecord();
        }
        break;
    case State::AfterCr:
        break;
    case State::Unquoted:
    case State::QuotedQuote:
        EndField();
        EndRecord();
        break;
    case State::Quoted:
    case State::QuotedAfterCr:
        m_unclosedQuoteLine = m_quoteLine;
        return false;
    }
    return !m_stopped;
}

// A line break outside quotes, after the record on its line (if any) has ended.
void CsvReader::EndLine(const char* lineBreak)
{
    ++m_line;
    if (*lineBreak == '\r' && !m_stopped)
        m_state = State::AfterCr;
}

void CsvReader::Oversized(std::uint64_t line)
{
    m_oversizedLine = line;
    m_stopped = true;
}

void CsvReader::BeginField(const char* at)
{
    m_fieldLine = m_line;
    m_fieldInScratch = false;
    m_viewBegin = at;
    m_viewEnd = at;
}

void CsvReader::Append(const char* from, const char* to)
{
    if (from == to)
        return;
    if (!m_fieldInScratch) {
        if (m_viewBegin == m_viewEnd) {
            m_viewBegin = from;
            m_viewEnd = to;
        } else if (from == m_viewEnd) {
            m_viewEnd = to;
        } else {
            MoveToScratch();  // a quote or CR was left out, so the field is no longer one run of input
        }
        if (!m_fieldInScratch) {
            if (static_cast<std::size_t>(m_viewEnd - m_viewBegin) > m_maxField)
                Oversized(m_fieldLine);
            return;
        }
    }
    const auto size = static_cast<std::size_t>(to - from);
    // Checked before the field grows: the limit bounds the memory it takes.
    if (m_scratch.size() - m_fieldOffset + size > m_maxField) {
        Oversized(m_fieldLine);
        return;
    }
    m_scratch.append(from, size);
}

void CsvReader::AppendLineFeed()
{
    MoveToScratch();
    if (m_scratch.size() - m_fieldOffset + 1 > m_maxField) {
        Oversized(m_fieldLine);
        return;
    }
    m_scratch.push_back('\n');
}

// Each finished field moves at most once: those before m_firstViewField are there already.
void CsvReader::MoveFinishedFields()
{
    for (std::size_t i = m_firstViewField; i < m_fields.size(); ++i) {
        Field& field = m_fields[i];
        if (field.data != nullptr) {
            field.offset = m_scratch.size();
            m_scratch.append(field.data, field.size);
            field.data = nullptr;
        }
    }
    m_firstViewField = m_fields.size();
}

// The field being read must stay the tail of m_scratch, so the finished fields that are still
// views go there first.
void CsvReader::MoveToScratch()
{
    MoveFinishedFields();
    if (!m_fieldInScratch) {
        m_fieldOffset = m_scratch.size();
        if (m_viewEnd != m_viewBegin)
            m_scratch.append(m_viewBegin, static_cast<std::size_t>(m_viewEnd - m_viewBegin));
        m_fieldInScratch = true;
    }
}

void CsvReader::EndField()
{
    if (m_fieldInScratch)
        m_fields.push_back({nullptr, m_fieldOffset, m_scratch.size() - m_fieldOffset});
    else if (m_viewBegin == m_viewEnd)
        m_fields.push_back({nullptr, 0, 0});
    else
        m_fields.push_back({m_viewBegin, 0, static_cast<std::size_t>(m_viewEnd - m_viewBegin)});
    BeginField(nullptr);
}

void CsvReader::EndRecord()
{
    if (m_stopped)
        return;  // by a field too long, whose record is not handed on
    m_views.clear();
    for (const Field& field : m_fields)
        m_views.emplace_back(field.data != nullptr ? field.data : m_scratch.data() + field.offset, field.size);
    ++m_records;
    const bool goOn = m_sink(Record(m_views), m_recordLine);
    m_fields.clear();
    m_scratch.clear();
    m_firstViewField = 0;
    m_recordOpen = false;
    m_state = State::FieldStart;
    if (!goOn)
        m_stopped = true;
}

// The chunk goes away when Feed returns, so a record that is not complete yet takes copies.
void CsvReader::KeepPendingRecord()
{
    if (m_stopped || !m_recordOpen)
        return;
    if (m_state == State::FieldStart)
        MoveFinishedFields();  // between fields: there is no field being read
    else
        MoveToScratch();
}
