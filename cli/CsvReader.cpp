#include "CsvReader.h"

#include "ByteScan.h"
#include "TextScan.h"

#include <bit>
#include <utility>

namespace {

// The stops of a chunk: by the marks made for it where they are given, else by a look at its bytes.
class ChunkStops {
public:
    ChunkStops(std::string_view chunk, char delimiter, const std::uint64_t* fieldEnds, const std::uint64_t* quotedStops,
        const std::uint64_t* lookAt)
        : m_begin(chunk.data())
        , m_end(chunk.data() + chunk.size())
        , m_delimiter(static_cast<unsigned char>(delimiter))
        , m_fieldEnds(fieldEnds)
        , m_quotedStops(quotedStops)
        , m_lookAt(lookAt)
    { }

    /// The end of an unquoted field's bytes: the first delimiter, LF or CR, or the end.
    [[nodiscard]] const char* Unquoted(const char* from) const
    {
        if (m_fieldEnds != nullptr)
            return m_begin + text_scan::NextMarked(m_fieldEnds, Offset(from), Size());
        return byte_scan::FindAnyOf(from, m_end, m_delimiter, '\n', '\r');
    }
    /// Inside quotes: the first quote, CR or LF, or the end.
    [[nodiscard]] const char* Quoted(const char* from) const
    {
        if (m_quotedStops != nullptr)
            return m_begin + text_scan::NextMarked(m_quotedStops, Offset(from), Size());
        return byte_scan::FindAny<'"', '\r', '\n'>(from, m_end);
    }

    /// At the start of a record: the bytes of the records from `from` on that are lines of at most
    /// `fields` fields, none longer than `maxField`, with no quote, CR or byte to look at, and no
    /// empty line among them; `rows` their number. None without marks.
    std::size_t Lines(const char* from, std::size_t fields, std::size_t maxField, std::size_t& rows) const;

private:
    [[nodiscard]] std::size_t Offset(const char* at) const { return static_cast<std::size_t>(at - m_begin); }
    [[nodiscard]] std::size_t Size() const { return static_cast<std::size_t>(m_end - m_begin); }

    const char* m_begin;
    const char* m_end;
    unsigned char m_delimiter;
    const std::uint64_t* m_fieldEnds;
    const std::uint64_t* m_quotedStops;
    const std::uint64_t* m_lookAt;
};

// The number of bits set, without the library call that a processor without POPCNT gets.
constexpr std::size_t CountBits(std::uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<std::size_t>((x * 0x0101010101010101ull) >> 56);
}

// A word of marks at a time. A byte that both marks stop at is a CR or LF, one that only the
// field ends have is a delimiter, one that only the quoted stops have a quote.
std::size_t ChunkStops::Lines(const char* from, std::size_t fields, std::size_t maxField, std::size_t& rows) const
{
    rows = 0;
    if (m_fieldEnds == nullptr || m_quotedStops == nullptr || m_lookAt == nullptr)
        return 0;
    const std::size_t start = Offset(from);
    std::size_t bytes = 0;
    std::size_t lineStart = start;
    std::size_t seen = 1;  // fields of the line being looked at
    const std::size_t words = text_scan::MarkWords(Size());
    std::uint64_t after = ~std::uint64_t{0} << (start % 64);  // the bits of the bytes from lineStart on
    for (std::size_t word = start / 64; word < words; ++word, after = ~std::uint64_t{0}) {
        const std::uint64_t ends = m_fieldEnds[word] & after;
        const std::uint64_t stops = m_quotedStops[word] & after;
        std::uint64_t lineEnds = ends & stops;
        std::uint64_t delimiters = ends & ~stops;
        std::uint64_t odd = (stops & ~ends) | (m_lookAt[word] & after);
        while (lineEnds != 0) {
            const std::uint64_t end = lineEnds & -lineEnds;
            const std::uint64_t before = end - 1;
            seen += CountBits(delimiters & before);
            const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(end));
            // A CR, an empty line, a quote, a byte to look at or a line that may hold a field too
            // long ends the run.
            if ((odd & before) != 0 || seen > fields || at >= Size() || m_begin[at] != '\n' || at == lineStart
                || at - lineStart > maxField)
                return bytes;
            ++rows;
            bytes = at + 1 - start;
            lineStart = at + 1;
            seen = 1;
            const std::uint64_t later = ~(before | end);
            lineEnds &= later;
            delimiters &= later;
            odd &= later;
        }
        seen += CountBits(delimiters);
        if (odd != 0 || seen > fields)
            return bytes;
    }
    return bytes;
}

}  // namespace

CsvReader::CsvReader(Sink sink, char delimiter, std::uint64_t firstLine)
    : m_machine(Gathering(std::move(sink)), delimiter, firstLine)
{ }

bool CsvReader::Feed(std::string_view chunk)
{
    return Feed(chunk, nullptr, nullptr);
}

bool CsvReader::Feed(std::string_view chunk, const std::uint64_t* fieldEnds, const std::uint64_t* quotedStops,
    const std::uint64_t* lookAt)
{
    ChunkStops stops(chunk, m_machine.GetDelimiter(), fieldEnds, quotedStops, lookAt);
    return m_machine.Feed(chunk.data(), chunk.data() + chunk.size(), stops);
}

bool CsvReader::Finish()
{
    return m_machine.Finish();
}

void CsvReader::Gathering::Begin(const char* at)
{
    m_fieldInScratch = false;
    m_viewBegin = at;
    m_viewEnd = at;
}

bool CsvReader::Gathering::Append(const char* from, const char* to)
{
    if (from == to)
        return true;
    if (!m_fieldInScratch) {
        if (m_viewBegin == m_viewEnd) {
            m_viewBegin = from;
            m_viewEnd = to;
        } else if (from == m_viewEnd) {
            m_viewEnd = to;
        } else {
            MoveToScratch();  // a quote or CR was left out, so the field is no longer one run of input
        }
        if (!m_fieldInScratch)
            return static_cast<std::size_t>(m_viewEnd - m_viewBegin) <= m_maxField;
    }
    const auto size = static_cast<std::size_t>(to - from);
    // Checked before the field grows: the limit bounds the memory it takes.
    if (m_scratch.size() - m_fieldOffset + size > m_maxField)
        return false;
    m_scratch.append(from, size);
    return true;
}

bool CsvReader::Gathering::AppendLineFeed()
{
    MoveToScratch();
    if (m_scratch.size() - m_fieldOffset + 1 > m_maxField)
        return false;
    m_scratch.push_back('\n');
    return true;
}

bool CsvReader::Gathering::AddWhole(const char* from, const char* to)
{
    const auto size = static_cast<std::size_t>(to - from);
    if (size > m_maxField)
        return false;
    m_fields.push_back({from, 0, size});
    return true;
}

bool CsvReader::Gathering::AddDoubled(const char* from, const char* to, std::size_t size)
{
    if (size > m_maxField)
        return false;
    m_fields.push_back({from, 0, static_cast<std::size_t>(to - from), true});
    m_anyDoubled = true;
    return true;
}

// Each finished field moves at most once: those before m_firstViewField are there already. A
// field left with its quotes doubled has them undone on the way.
void CsvReader::Gathering::MoveFinishedFields()
{
    for (std::size_t i = m_firstViewField; i < m_fields.size(); ++i) {
        Field& field = m_fields[i];
        if (field.data == nullptr)
            continue;
        const std::size_t offset = m_scratch.size();
        if (field.doubled) {
            const std::string_view doubled(field.data, field.size);
            for (std::size_t at = 0; at < doubled.size();) {
                const std::size_t quote = doubled.find('"', at);
                const std::size_t end = quote == std::string_view::npos ? doubled.size() : quote + 1;
                m_scratch.append(doubled.substr(at, end - at));
                at = end + (quote == std::string_view::npos ? 0 : 1);
            }
        } else {
            m_scratch.append(field.data, field.size);
        }
        field = {nullptr, offset, m_scratch.size() - offset};
    }
    m_firstViewField = m_fields.size();
}

// The finished fields stay views while the chunk lasts: a quote written twice copies its own field
// only, not those before it.
void CsvReader::Gathering::MoveToScratch()
{
    if (!m_fieldInScratch) {
        m_fieldOffset = m_scratch.size();
        if (m_viewEnd != m_viewBegin)
            m_scratch.append(m_viewBegin, static_cast<std::size_t>(m_viewEnd - m_viewBegin));
        m_fieldInScratch = true;
    }
}

void CsvReader::Gathering::End()
{
    if (m_fieldInScratch)
        m_fields.push_back({nullptr, m_fieldOffset, m_scratch.size() - m_fieldOffset});
    else if (m_viewBegin == m_viewEnd)
        m_fields.push_back({nullptr, 0, 0});
    else
        m_fields.push_back({m_viewBegin, 0, static_cast<std::size_t>(m_viewEnd - m_viewBegin)});
    Begin(nullptr);
}

bool CsvReader::Gathering::Hand(std::uint64_t line)
{
    m_views.clear();
    m_doubled.clear();
    for (const Field& field : m_fields) {
        m_views.emplace_back(field.data != nullptr ? field.data : m_scratch.data() + field.offset, field.size);
        if (m_anyDoubled)
            m_doubled.push_back(field.doubled ? 1 : 0);
    }
    const bool goOn = m_sink(Record(m_views), line);
    m_doubled.clear();
    m_anyDoubled = false;
    m_fields.clear();
    m_scratch.clear();
    m_firstViewField = 0;
    return goOn;
}

// The chunk goes away when Feed returns, so a record that is not complete yet takes copies.
void CsvReader::Gathering::Keep(bool betweenFields)
{
    if (betweenFields || !m_fieldInScratch) {
        MoveFinishedFields();
        if (!betweenFields)
            MoveToScratch();
        return;
    }
    // The field being read must stay the tail of m_scratch: the finished fields that are still
    // views go in before it. They lie in this chunk, so the field began in it too, and what is
    // moved again is no more than a chunk.
    if (m_firstViewField == m_fields.size())
        return;
    const std::string reading = m_scratch.substr(m_fieldOffset);
    m_scratch.resize(m_fieldOffset);
    MoveFinishedFields();
    m_fieldOffset = m_scratch.size();
    m_scratch += reading;
}
