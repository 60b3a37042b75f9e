#include "ConvertedRows.h"

#include "Latin1Vector.h"
#include "QuorvelWriter.h"

#include <algorithm>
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
    if (ConvertInOneGo(cells, total))
        return m_target.AddConvertedCellRow(m_converted);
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

char* ConvertedRows::RoomForNextRow(std::size_t bytes)
{
    if (!m_convert)
        return m_target.RoomForNextRow(bytes);
    if (bytes > kMostRoomForNextRow)
        return nullptr;
    if (m_nextRow == nullptr || bytes > m_nextRowSize) {
        m_nextRowSize = std::max<std::size_t>(bytes, 4096);
        m_nextRow = std::make_unique_for_overwrite<char[]>(m_nextRowSize);
    }
    return m_nextRow.get();
}

bool ConvertedRows::ConvertInOneGo(std::span<const std::string_view> cells, std::size_t total)
{
    // An empty text lies anywhere: only the others must follow one another.
    const char* text = nullptr;
    const char* next = nullptr;
    m_ends.clear();
    for (const std::string_view cell : cells) {
        if (!cell.empty()) {
            if (text == nullptr)
                text = next = cell.data();
            else if (cell.data() != next)
                return false;
            next += cell.size();
        }
        m_ends.push_back(static_cast<std::size_t>(next - text));
    }
    if (text == nullptr)
        return false;
    m_convertedEnds.resize(m_ends.size());
    char* const out = m_room.get();
    if (latin1_vector::ConvertEachInto(out, {text, total}, m_ends, m_convertedEnds) == nullptr)
        return false;
    m_converted.clear();
    std::size_t from = 0;
    for (const std::size_t end : m_convertedEnds) {
        m_converted.emplace_back(out + from, end - from);
        from = end;
    }
    return true;
}
