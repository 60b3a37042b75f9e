#include "ConvertedRows.h"

#include "Latin1Vector.h"
#include "QuorvelWriter.h"

#include <cstdint>
#include <cstring>

ConvertedRows::ConvertedRows(TableRows& target)
    : m_target(target)
{ }

void ConvertedRows::SetMailLinks(bool enabled)
{
    m_mailLinks = enabled;
    m_target.SetMailLinks(enabled);
}

int ConvertedRows::AddHeadlineRow(int count, std::span<const std::string_view> titles)
{
    // A converted row makes no mail links: with them, the rows go as they are.
    m_convert = !m_mailLinks && m_target.TakesConvertedRows();
    return m_target.AddHeadlineRow(count, titles);
}

namespace {

// Whether `text` is short and all ASCII, which the conversion keeps as it is: tested in two
// overlapping words. A longer text goes to the conversion, whose first look is the same test.
bool IsShortAscii(std::string_view text)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    if (text.size() < 8 || text.size() > 16)
        return text.empty();
    std::uint64_t first;
    std::uint64_t last;
    std::memcpy(&first, text.data(), sizeof first);
    std::memcpy(&last, text.data() + text.size() - 8, sizeof last);
    return ((first | last) & kHighBits) == 0;
}

// Whether `text` is all ASCII, a word at a time.
bool IsAscii(std::string_view text)
{
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        any |= word;
    }
    for (; i < text.size(); ++i)
        any |= static_cast<unsigned char>(text[i]);
    return (any & 0x8080808080808080ull) == 0;
}

}  // namespace

int ConvertedRows::AddCellRow(std::span<const std::string_view> cells)
{
    if (!m_convert)
        return m_target.AddCellRow(cells);
    std::size_t total = 0;
    for (const std::string_view cell : cells)
        total += cell.size();
    if (total > kMostConvertedText)
        return m_target.AddCellRow(cells);
    const std::size_t room = QuorvelWriter::kMostConvertedBytesPerByte * total;
    if (room > m_roomSize) {
        m_room = std::make_unique_for_overwrite<char[]>(room);
        m_roomSize = room;
    }
    m_converted.clear();
    char* out = m_room.get();
    for (const std::string_view cell : cells) {
        // A short ASCII text, as many cells are, is its own conversion: it goes as it is.
        if (IsShortAscii(cell)) {
            m_converted.push_back(cell);
            continue;
        }
        char* const end = latin1_vector::ConvertInto(out, cell);
        m_converted.emplace_back(out, static_cast<std::size_t>(end - out));
        out = end;
    }
    return m_target.AddConvertedCellRow(m_converted);
}

bool ConvertedRows::AddDelimitedRows(std::string_view lines, std::size_t rows, char delimiter)
{
    if (!m_convert || IsAscii(lines))
        return m_target.AddDelimitedRows(lines, rows, delimiter);
    return TableRows::AddDelimitedRows(lines, rows, delimiter);
}
