#include "LeadingLines.h"

namespace {

constexpr std::string_view kSeparatorLine = "sep=";

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The delimiters a "sep=" line may name: those --delimiter takes.
bool CanDelimit(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte != '"' && !IsLineEnd(c) && byte != 0 && byte < 0x80;
}

}  // namespace

LeadingLines::LeadingLines(std::uint64_t skip)
    : m_toSkip(skip)
{ }

std::string_view LeadingLines::Feed(std::string_view text, bool atEnd)
{
    if (m_afterCr && !text.empty()) {
        if (text.front() == '\n')
            text.remove_prefix(1);
        m_afterCr = false;
    }
    if (m_done) {
        m_held.clear();
        return text;
    }
    while (m_toSkip > 0) {
        const std::size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            m_done = atEnd;
            return {};
        }
        ++m_lines;
        --m_toSkip;
        if (text[end] == '\r' && end + 1 == text.size())
            m_afterCr = true;
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crlf ? 2 : 1));
    }

    if (m_held.empty() && !text.empty() && !text.starts_with(kSeparatorLine.substr(0, text.size())))
        return m_done = true, text;
    m_held.append(text);
    const std::string_view held = m_held;
    // "sep=", the delimiter and the line's end: until they are all there, it may be one.
    const std::size_t needed = kSeparatorLine.size() + 2;
    const bool maybe = kSeparatorLine.starts_with(held.substr(0, kSeparatorLine.size()))
        && (held.size() <= kSeparatorLine.size() || CanDelimit(held[kSeparatorLine.size()]));
    if (maybe && held.size() < needed && !atEnd)
        return {};
    m_done = true;
    const bool line = maybe && held.size() > kSeparatorLine.size()
        && (held.size() == kSeparatorLine.size() + 1 || IsLineEnd(held[kSeparatorLine.size() + 1]));
    if (!line)
        return held;
    m_delimiter = held[kSeparatorLine.size()];
    ++m_lines;
    std::string_view rest = held.substr(kSeparatorLine.size() + 1);
    if (!rest.empty()) {
        const bool cr = rest.front() == '\r';
        rest.remove_prefix(1);
        if (cr && rest.empty())
            m_afterCr = true;
        else if (cr && rest.front() == '\n')
            rest.remove_prefix(1);
    }
    return rest;
}
