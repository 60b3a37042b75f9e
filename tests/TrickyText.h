// TrickyText: texts that the run-based and vector paths over UTF-8 must read exactly as the plain
// ones do, as a table of cases and as seeded random mixtures of their pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tricky_text {

/// Pieces that sit on the edges of every rule: ASCII that escaping changes or keeps, each length
/// of UTF-8, the characters a page cannot show and their neighbours, ill-formed and cut-short
/// sequences, and the bytes that CSV reads as structure.
inline const std::vector<std::string>& Pieces()
{
    static const std::vector<std::string> pieces = {
        "a", "Row 12", " ", "0123456789", "&", "<", ">", "\"", "#", "#TITLE#", "#CELL_CONTENT#", "##", ",", ";", "\t",
        "\n", "\r", "\r\n", "\"\"", std::string(1, '\0'), "\x01", "\x1F", "\x7F", "~", "\xC2\x7F", "\xC2\x80",
        "\xC2\x9F", "\xC2\xA0", "\xC2\xBF", "\xC3\x80", "\xC3\xBF", "\xC4\x80", "\xDF\xBF", "\xCE\xB1",
        "\xD0\x96",  // two bytes: C1 edges, Latin-1, Greek, Cyrillic
        "\xE0\xA0\x80", "\xE2\x82\xAC", "\xE6\x9D\x8E", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xB7\x8F", "\xEF\xB7\x90",
        "\xEF\xB7\xAF", "\xEF\xB7\xB0", "\xEF\xBF\xBD", "\xEF\xBF\xBE", "\xEF\xBF\xBF",
        "\xEF\xBB\xBF",  // three bytes, noncharacters and their neighbours
        "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\xBF\xBE", "\xF0\x9F\xBF\xBF", "\xF0\x9F\xBF\xBD",
        "\xF1\x8F\xBF\xBE", "\xF3\xBF\xBF\xBF", "\xF4\x8F\xBF\xBE", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBD",
        "\xF0\x8F\xBF\xBE",  // four bytes; the last an overlong form
        "\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xC2",
        "\xC3"
        "A",
        "\xE0\x80\xAF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xE2\x82", "\xEF\xBF", "\xF0\x80\x80\x80",
        "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFE", "\xFF",
        "\xF0\x9F\x98",  // ill-formed, cut short
    };
    return pieces;
}

/// The pieces that are well-formed UTF-8 on their own.
inline std::vector<std::string> WellFormedPieces()
{
    std::vector<std::string> valid;
    for (const std::string& piece : Pieces()) {
        bool ok = true;
        for (std::size_t i = 0; i < piece.size() && ok;) {
            const auto lead = static_cast<unsigned char>(piece[i]);
            std::size_t length = lead < 0x80   ? 1
                : lead >= 0xC2 && lead <= 0xDF ? 2
                : lead >= 0xE0 && lead <= 0xEF ? 3
                : lead >= 0xF0 && lead <= 0xF4 ? 4
                                               : 0;
            ok = length != 0 && i + length <= piece.size();
            for (std::size_t k = 1; ok && k < length; ++k)
                ok = (static_cast<unsigned char>(piece[i + k]) & 0xC0) == 0x80;
            if (ok && length >= 3) {
                const auto second = static_cast<unsigned char>(piece[i + 1]);
                ok = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second > 0x9F)
                    && !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second > 0x8F);
            }
            i += length == 0 ? 1 : length;
        }
        if (ok)
            valid.push_back(piece);
    }
    return valid;
}

/// `count` texts of random pieces, up to `most` pieces each, with long runs of plain ASCII now
/// and then so that the block paths see them too; the same texts for the same seed.
inline std::vector<std::string> RandomTexts(
    const std::vector<std::string>& pieces, std::size_t count, std::size_t most, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::string> texts;
    for (std::size_t n = 0; n < count; ++n) {
        std::string text;
        const std::size_t length = random() % (most + 1);
        for (std::size_t i = 0; i < length; ++i) {
            if (random() % 16 == 0)
                text.append(random() % 130, 'x');
            else
                text += pieces[random() % pieces.size()];
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

}  // namespace tricky_text
