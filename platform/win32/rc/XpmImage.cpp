/*
 * Reads XPM text into palette indices. `ParseXpm` looks only at the quoted strings, which must be
 * the header, the colour lines and the pixel rows, in that order. The colour lines fill a map from
 * pixel code to palette index, through `PaletteIndex`, and the rows are then looked up in it. A
 * failed check sets `error` and gives an empty image; success leaves `error` as it was, so callers
 * pass it in empty.
 */
#include "XpmImage.h"

#include <charconv>
#include <map>
#include <sstream>

namespace {

// The quoted strings of an XPM file, in order.
std::vector<std::string_view> QuotedStrings(std::string_view text)
{
    std::vector<std::string_view> strings;
    std::size_t at = 0;
    while ((at = text.find('"', at)) != std::string_view::npos) {
        const std::size_t end = text.find('"', at + 1);
        // An opening quote without a closing one ends the scan and its text is dropped, so a file
        // cut off there has fewer strings than its header promises.
        if (end == std::string_view::npos)
            break;
        strings.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return strings;
}

// Gives -2 for a refused colour, because -1 is `kTransparent` and a valid answer.
int PaletteIndex(std::string_view colour)
{
    if (colour == "None")
        return XpmImage::kTransparent;
    unsigned value = 0;
    // Parsing stops at the first character that is no hex digit, so only six good digits reach the
    // end: "#12G456" stops after two.
    if (colour.size() != 7 || colour[0] != '#'
        || std::from_chars(colour.data() + 1, colour.data() + 7, value, 16).ptr != colour.data() + 7)
        return -2;
    const std::vector<unsigned>& palette = StandardPalette();
    for (std::size_t index = 0; index < palette.size(); ++index) {
        if (palette[index] == value)
            return static_cast<int>(index);
    }
    return -2;
}

}  // namespace

const std::vector<unsigned>& StandardPalette()
{
    // Entry 0 must stay black, since the icon writer gives transparent pixels index 0.
    static const std::vector<unsigned> palette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
        0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return palette;
}

XpmImage ParseXpm(std::string_view text, std::string& error)
{
    const std::vector<std::string_view> strings = QuotedStrings(text);
    XpmImage image;
    int colours = 0;
    int perPixel = 0;
    if (!strings.empty()) {
        std::istringstream header{std::string(strings[0])};
        header >> image.width >> image.height >> colours >> perPixel;
    }
    // A number that cannot be read leaves its field 0 and is refused here. The exact count, 36
    // strings for 32 rows and 3 colours, also keeps the indexing below in range.
    if (image.width <= 0 || image.height <= 0 || colours <= 0 || perPixel <= 0
        || strings.size() != 1 + static_cast<std::size_t>(colours) + static_cast<std::size_t>(image.height)) {
        error = "not an XPM image: the header or the number of lines is wrong";
        return {};
    }
    std::map<std::string, int, std::less<>> indexOf;
    for (int line = 1; line <= colours; ++line) {
        const std::string_view entry = strings[static_cast<std::size_t>(line)];
        const std::size_t colour = entry.rfind(' ');
        // The search for the key starts at the code's last character, so a " c " earlier in a
        // longer code is not mistaken for it.
        if (entry.size() < static_cast<std::size_t>(perPixel) || colour == std::string_view::npos
            || entry.find(" c ", static_cast<std::size_t>(perPixel) - 1) == std::string_view::npos) {
            error = "cannot read colour line " + std::to_string(line);
            return {};
        }
        const int index = PaletteIndex(entry.substr(colour + 1));
        if (index == -2) {
            error = "colour " + std::string(entry.substr(colour + 1)) + " is not one of the standard 16";
            return {};
        }
        // When a code is defined twice, the first definition stays.
        indexOf.emplace(std::string(entry.substr(0, static_cast<std::size_t>(perPixel))), index);
    }
    const auto rowLength = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(perPixel);
    for (int row = 0; row < image.height; ++row) {
        const std::string_view pixels = strings[1 + static_cast<std::size_t>(colours) + static_cast<std::size_t>(row)];
        if (pixels.size() != rowLength) {
            error = "row " + std::to_string(row + 1) + " has the wrong length";
            return {};
        }
        for (std::size_t at = 0; at < rowLength; at += static_cast<std::size_t>(perPixel)) {
            const auto found = indexOf.find(pixels.substr(at, static_cast<std::size_t>(perPixel)));
            if (found == indexOf.end()) {
                error = "row " + std::to_string(row + 1) + " uses a colour that is not defined";
                return {};
            }
            image.pixels.push_back(found->second);
        }
    }
    return image;
}
