/*
 * Builds a Windows icon file in memory from images of palette indices. `IconFileBytes` turns each
 * image into a bitmap through `ImageBytes`, collects the bitmaps one after another, and writes
 * ahead of them a directory that gives their sizes and offsets. Numbers wider than a byte go out
 * lowest byte first, whatever the byte order of the build machine. Each image must hold width *
 * height indices, since the pixels are read without a check.
 */
#include "IconFile.h"

#include <cstdint>

namespace {

void Put16(std::string& out, unsigned value)
{
    out.push_back(static_cast<char>(value & 0xFFu));
    out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFFu);
    Put16(out, value >> 16);
}

// Bytes of a row of `bits` bits, padded to whole 32-bit words as bitmaps are.
std::uint32_t RowBytes(int bits)
{
    // Integer division does the rounding: 33 bits give 64 / 32 * 4 = 8 bytes, 32 bits give 4.
    return static_cast<std::uint32_t>((bits + 31) / 32 * 4);
}

// The device-independent bitmap of one image: header, palette, colour bits, then the mask, each
// bottom row first; the header gives twice the height, the colours and the mask.
std::string ImageBytes(const XpmImage& image)
{
    const std::uint32_t colourRow = RowBytes(image.width * 4);
    const std::uint32_t maskRow = RowBytes(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.width));
    Put32(out, height * 2);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);
    Put32(out, (colourRow + maskRow) * height);
    // Resolution, colours used and important colours. Zero colours used means the full 16 of a
    // 4-bit image, so the palette that follows must have exactly 16 entries.
    for (int unused = 0; unused < 4; ++unused)
        Put32(out, 0);
    for (const unsigned colour : StandardPalette()) {
        out.push_back(static_cast<char>(colour & 0xFFu));
        out.push_back(static_cast<char>((colour >> 8) & 0xFFu));
        out.push_back(static_cast<char>((colour >> 16) & 0xFFu));
        out.push_back('\0');
    }
    const auto pixel = [&image](int x, int y) {
        return image
            .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)];
    };
    for (int y = image.height - 1; y >= 0; --y) {
        std::string row(colourRow, '\0');
        for (int x = 0; x < image.width; ++x) {
            // A transparent pixel must have colour 0 (black): the mask keeps the screen there and
            // the colour is then XORed onto it.
            const int index = pixel(x, y) == XpmImage::kTransparent ? 0 : pixel(x, y);
            // Two pixels share a byte, the left one in the high half: indices 9 and 15 give 0x9F.
            row[static_cast<std::size_t>(x / 2)] |= static_cast<char>(x % 2 == 0 ? index << 4 : index);
        }
        out += row;
    }
    for (int y = image.height - 1; y >= 0; --y) {
        std::string row(maskRow, '\0');
        for (int x = 0; x < image.width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (pixel(x, y) == XpmImage::kTransparent)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        }
        out += row;
    }
    return out;
}

}  // namespace

std::string IconFileBytes(std::span<const XpmImage> images)
{
    std::string directory;
    Put16(directory, 0);
    Put16(directory, 1);
    Put16(directory, static_cast<unsigned>(images.size()));
    std::string data;
    // The first bitmap follows the 6-byte header and 16 bytes per entry, at 38 for two images.
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const XpmImage& image : images) {
        const std::string bytes = ImageBytes(image);
        // One byte holds each dimension, and the format reads 0 as 256.
        directory.push_back(static_cast<char>(image.width >= 256 ? 0 : image.width));
        directory.push_back(static_cast<char>(image.height >= 256 ? 0 : image.height));
        directory.push_back(16);
        directory.push_back('\0');
        Put16(directory, 1);
        Put16(directory, 4);
        Put32(directory, static_cast<std::uint32_t>(bytes.size()));
        Put32(directory, offset);
        offset += static_cast<std::uint32_t>(bytes.size());
        data += bytes;
    }
    return directory + data;
}
