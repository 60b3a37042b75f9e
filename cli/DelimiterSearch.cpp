/*
 * Runs a state machine over the text byte by byte and tallies how many fields each of four
 * candidate delimiters would give a record. Feed keeps its state between calls, so a record, a
 * CRLF or a doubled quote may be split across two texts. At a record's end, Count folds the
 * occurrences into the tally. The getters work on the copy that Final returns, so they can be
 * called between feeds without disturbing the reading.
 */
#include "DelimiterSearch.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The result indexes kCandidates and the tally arrays alike, so the order here must match
// kCandidates; -1 stands for any other byte.
int CandidateOf(char c)
{
    switch (c) {
    case ',':
        return 0;
    case ';':
        return 1;
    case '\t':
        return 2;
    case '|':
        return 3;
    default:
        return -1;
    }
}

}  // namespace

bool DelimiterSearch::Feed(std::string_view text)
{
    if (m_done)
        return true;
    for (const char c : text) {
        if (m_state == State::Quoted) {
            if (c == '"')
                m_state = State::QuotedQuote;
            continue;
        }
        // Only the byte after a quote tells whether the field has closed. If it has, that byte
        // falls through and is read below as a delimiter, line end or text.
        if (m_state == State::QuotedQuote) {
            if (c == '"') {  // a quote in the text
                m_state = State::Quoted;
                continue;
            }
            m_state = State::Unquoted;  // the field goes on after its closing quote
        }
        if (c == '\n' || c == '\r') {
            if (m_state != State::LineStart) {  // else an empty line, or the LF of a CRLF
                Count(m_tally, m_occurrences);
                m_occurrences = {};
                m_state = State::LineStart;
                if (m_tally.records == kRecords || m_bytes >= kBytes) {
                    m_done = true;
                    return true;
                }
            }
            // A delimiter at the end of a line must not be judged by the first byte of the next
            // record.
            m_last = -1;
            m_previousDigit = false;
            continue;
        }
        if (m_last >= 0) {
            // In "1,5; 2" the comma scores once for the digits around it, and the semicolon once
            // for the space.
            const bool space = c == ' ' && m_last <= 1;
            const bool decimal = m_last == 0 && m_lastAfterDigit && IsDigit(c);
            m_tally.textLike[static_cast<std::size_t>(m_last)] += space || decimal ? 1 : 0;
            m_last = -1;
        }
        if (c == '"' && (m_state == State::LineStart || m_state == State::FieldStart)) {
            m_state = State::Quoted;
            m_previousDigit = false;
            continue;
        }
        if (const int candidate = CandidateOf(c); candidate >= 0) {
            ++m_occurrences[static_cast<std::size_t>(candidate)];
            m_last = candidate;
            m_lastAfterDigit = m_previousDigit;
            m_state = State::FieldStart;
        } else {
            m_state = State::Unquoted;
        }
        m_previousDigit = IsDigit(c);
    }
    m_bytes += text.size();
    m_done = m_bytes >= kBytes;
    return m_done;
}

void DelimiterSearch::Count(Tally& tally, const std::array<std::size_t, 4>& occurrences)
{
    for (std::size_t i = 0; i < kCandidates.size(); ++i) {
        // "a;b;c" holds two semicolons, so it has three fields by semicolon and one by each other
        // candidate.
        const std::size_t fields = occurrences[i] + 1;
        if (tally.records == 0)
            tally.firstFields[i] = fields;
        tally.agreeing[i] += fields == tally.firstFields[i] ? 1 : 0;
    }
    ++tally.records;
}

DelimiterSearch::Tally DelimiterSearch::Final() const
{
    Tally tally = m_tally;
    if (m_state != State::LineStart)
        Count(tally, m_occurrences);
    return tally;
}

char DelimiterSearch::GetDelimiter() const
{
    const Tally tally = Final();
    // Ranks two candidates that both split the first record: true when `a` fits the text better.
    const auto better = [&](std::size_t a, std::size_t b) {
        if (tally.agreeing[a] != tally.agreeing[b])
            return tally.agreeing[a] > tally.agreeing[b];
        if (tally.firstFields[a] != tally.firstFields[b])
            return tally.firstFields[a] > tally.firstFields[b];
        // With "1,5;2,5;3" on every line, comma and semicolon both give three fields, but two
        // commas per line stand between digits, so the semicolon wins.
        return tally.textLike[a] < tally.textLike[b];
    };
    std::size_t best = kCandidates.size();
    bool tie = false;
    for (std::size_t i = 0; i < kCandidates.size(); ++i) {
        if (tally.firstFields[i] <= 1)
            continue;
        if (best == kCandidates.size() || better(i, best)) {
            best = i;
            // A strictly better candidate also beats those tied before it, so the tie is dropped.
            tie = false;
        } else if (!better(best, i)) {
            tie = true;
        }
    }
    return best == kCandidates.size() || tie ? ',' : kCandidates[best];
}

char DelimiterSearch::GetAlternative(char delimiter) const
{
    const Tally tally = Final();
    std::size_t best = kCandidates.size();
    for (std::size_t i = 0; i < kCandidates.size(); ++i) {
        const bool alike = tally.records != 0 && tally.firstFields[i] > 1 && tally.agreeing[i] == tally.records;
        // On equal field counts the earlier candidate stays.
        if (kCandidates[i] != delimiter && alike
            && (best == kCandidates.size() || tally.firstFields[i] > tally.firstFields[best]))
            best = i;
    }
    return best == kCandidates.size() ? '\0' : kCandidates[best];
}

std::size_t DelimiterSearch::GetRecords() const
{
    return Final().records;
}

std::size_t DelimiterSearch::GetFirstFields(char delimiter) const
{
    const int candidate = CandidateOf(delimiter);
    return candidate < 0 ? 0 : Final().firstFields[static_cast<std::size_t>(candidate)];
}
