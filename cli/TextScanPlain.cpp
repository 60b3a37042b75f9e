/*
 * Scans text a byte or a UTF-8 sequence at a time, without vector instructions. One function finds
 * how far a text is well-formed; the other two clear the caller's bitmaps and then set a bit for
 * each position of interest, bit i % 64 of word i / 64 standing for byte i. They share no state,
 * and the caller's arrays must hold `MarkWords` of the text's size.
 */
#include "TextScan.h"

#include "Utf8Sequence.h"

#include <algorithm>

namespace text_scan_plain {

std::size_t WellFormedStart(std::string_view bytes) noexcept
{
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size;) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        const utf8::Sequence sequence = utf8::Read(data + i, size - i);
        if (!sequence.wellFormed)
            return i;
        i += sequence.length;
    }
    return size;
}

// The text must be well-formed already: `wellFormed` is not looked at here.
void MarkBytesToLookAt(std::string_view utf8, std::uint64_t* marks) noexcept
{
    const auto* const data = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    std::fill(marks, marks + text_scan::MarkWords(size), std::uint64_t{0});
    const auto mark = [marks](std::size_t at) { marks[at / 64] |= std::uint64_t{1} << (at % 64); };
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = data[i];
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || c == '&' || c == '<' || c == '>' || c == '"'
                || c == '#')
                mark(i);
            ++i;
            continue;
        }
        const utf8::Sequence sequence = utf8::Read(data + i, size - i);
        const char32_t codePoint = sequence.codePoint;
        // C1 controls and noncharacters, marked at their lead byte only. The mask drops the plane
        // and the lowest bit, so U+1FFFE and U+1FFFF both give FFFE.
        if (codePoint <= 0x9F || (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE)
            mark(i);
        i += sequence.length;
    }
}

void MarkStructure(std::string_view text, char delimiter, std::uint64_t* fieldEnds, std::uint64_t* quotedStops) noexcept
{
    const std::size_t words = text_scan::MarkWords(text.size());
    std::fill(fieldEnds, fieldEnds + words, std::uint64_t{0});
    std::fill(quotedStops, quotedStops + words, std::uint64_t{0});
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        if (c == delimiter || c == '\r' || c == '\n')
            fieldEnds[i / 64] |= bit;
        // A separate test, not an else: a line break belongs in both bitmaps.
        if (c == '"' || c == '\r' || c == '\n')
            quotedStops[i / 64] |= bit;
    }
}

}  // namespace text_scan_plain
