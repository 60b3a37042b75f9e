#include "CsvRecordCount.h"

#include "ByteScan.h"

#include <utility>

CsvRecordCount::CsvRecordCount(Sink sink, char delimiter, std::uint64_t firstLine)
    : m_sink(std::move(sink))
    , m_delimiter(delimiter)
    , m_line(firstLine)
    , m_recordLine(firstLine)
    , m_fieldLine(firstLine)
{ }

bool CsvRecordCount::Feed(std::string_view chunk)
{
    if (m_stopped || m_finished)
        return false;
    const char* at = chunk.data();
    const char* const end = at + chunk.size();
    const auto delimiter = static_cast<unsigned char>(m_delimiter);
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
                if (*at == '\n' || *at == '\r') {  // an empty line
                    EndLine(*at++);
                    break;
                }
                m_recordOpen = true;
                m_recordLine = m_line;
            }
            BeginField();
            if (*at == '"') {
                m_quoteLine = m_line;
                ++at;
                m_state = State::Quoted;
            } else {
                m_state = State::Unquoted;
            }
            break;
        case State::Unquoted: {
            const char* const stop = byte_scan::FindAnyOf(at, end, delimiter, '\n', '\r');
            const bool fits = Grow(static_cast<std::size_t>(stop - at));
            at = stop;
            if (at == end || !fits)
                break;
            ++m_fields;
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
            const char* stop = byte_scan::FindAny<'"', '\r', '\n'>(at, end);
            while (stop < end && *stop == '\n') {  // a line break that stays in the field
                ++m_line;
                stop = byte_scan::FindAny<'"', '\r', '\n'>(stop + 1, end);
            }
            const bool fits = Grow(static_cast<std::size_t>(stop - at));
            at = stop;
            if (at == end || !fits)
                break;
            if (*at == '"') {
                m_state = State::QuotedQuote;
            } else {
                ++m_line;
                if (!Grow(1))  // the CR, read as LF
                    break;
                m_state = State::QuotedAfterCr;
            }
            ++at;
            break;
        }
        case State::QuotedQuote:
            if (*at == '"') {
                if (!Grow(1))
                    break;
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
    return !m_stopped;
}

bool CsvRecordCount::Finish()
{
    if (m_stopped || m_finished)
        return false;
    m_finished = true;
    switch (m_state) {
    case State::FieldStart:
        if (m_recordOpen) {  // the input ended after a delimiter: the last field is empty
            ++m_fields;
            EndRecord();
        }
        break;
    case State::AfterCr:
        break;
    case State::Unquoted:
    case State::QuotedQuote:
        ++m_fields;
        EndRecord();
        break;
    case State::Quoted:
    case State::QuotedAfterCr:
        m_unclosedQuoteLine = m_quoteLine;
        return false;
    }
    return !m_stopped;
}

void CsvRecordCount::BeginField()
{
    m_fieldLine = m_line;
    m_fieldSize = 0;
}

// Checked as the field grows, as the reader checks it: the first field past the limit stops.
bool CsvRecordCount::Grow(std::size_t bytes)
{
    m_fieldSize += bytes;
    if (m_fieldSize <= m_maxField)
        return true;
    m_oversizedLine = m_fieldLine;
    m_stopped = true;
    return false;
}

void CsvRecordCount::EndRecord()
{
    ++m_records;
    const bool goOn = m_sink(m_fields, m_recordLine);
    m_fields = 0;
    m_recordOpen = false;
    m_state = State::FieldStart;
    if (!goOn)
        m_stopped = true;
}

// A line break outside quotes, after the record on its line (if any) has ended.
void CsvRecordCount::EndLine(char lineBreak)
{
    ++m_line;
    if (lineBreak == '\r' && !m_stopped)
        m_state = State::AfterCr;
}
