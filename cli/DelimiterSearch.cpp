#include "DelimiterSearch.h"

#include <algorithm>

bool DelimiterSearch::Feed(std::string_view text)
{
    std::size_t i = 0;
    if (!m_recordBegun) {
        while (i < text.size() && (text[i] == '\n' || text[i] == '\r'))
            ++i;
        if (i == text.size())
            return false;
        m_recordBegun = true;
    }
    bool done = true;
    for (Candidate& candidate : m_candidates) {
        for (std::size_t at = i; at < text.size() && candidate.state != State::Done; ++at) {
            const char c = text[at];
            switch (candidate.state) {
            case State::QuotedQuote:
                if (c == '"') {  // a quote in the text
                    candidate.state = State::Quoted;
                    break;
                }
                candidate.state = State::Unquoted;  // the field goes on after its closing quote
                [[fallthrough]];
            case State::FieldStart:
            case State::Unquoted:
                if (c == candidate.delimiter) {
                    ++candidate.count;
                    candidate.state = State::FieldStart;
                } else if (c == '\n' || c == '\r') {
                    candidate.state = State::Done;
                } else if (c == '"' && candidate.state == State::FieldStart) {
                    candidate.state = State::Quoted;
                } else {
                    candidate.state = State::Unquoted;
                }
                break;
            case State::Quoted:
                if (c == '"')
                    candidate.state = State::QuotedQuote;
                break;
            case State::Done:
                break;
            }
        }
        done = done && candidate.state == State::Done;
    }
    return done;
}

char DelimiterSearch::GetDelimiter() const
{
    const auto most = std::max_element(m_candidates.begin(), m_candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.count < b.count; });
    const bool tie = std::count_if(m_candidates.begin(), m_candidates.end(), [&](const Candidate& c) {
        return c.count == most->count;
    }) > 1;
    return most->count == 0 || tie ? ',' : most->delimiter;
}
