// XpmImage: an icon image drawn as XPM text in the standard 16 colours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// An image of palette indices into the standard 16 colours (0 black ... 15 white), or
/// `kTransparent`, row by row from the top.
struct XpmImage {
    static constexpr int kTransparent = -1;  ///< a pixel of the colour "None"

    int width = 0;            ///< in pixels
    int height = 0;           ///< in pixels
    std::vector<int> pixels;  ///< width * height entries
};

/// The image in `text`, an XPM file with one character or more per pixel. A colour outside the
/// standard 16 (or not "#RRGGBB" or "None") is refused: `error` says which, and the image is empty.
[[nodiscard]] XpmImage ParseXpm(std::string_view text, std::string& error);

/// The standard 16 colours as 0xRRGGBB, in palette order.
[[nodiscard]] const std::vector<unsigned>& StandardPalette();
