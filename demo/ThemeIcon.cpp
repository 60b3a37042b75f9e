/*
 * Turns a pixel image into a square bitmap of another size, or into SVG text. Both functions first
 * convert to ARGB32, so that reading a pixel gives its colour and alpha in one form whatever
 * format came in. The SVG is made in two passes: the first gathers path data by colour, the second
 * writes one element for each colour. Nothing is shared between calls.
 */
#include "ThemeIcon.h"

#include <QColor>

#include <cstdio>
#include <map>

QImage EnlargedIcon(const QImage& image, int size)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage enlarged(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        // The centre of pixel y, (y + 0.5) / size of the way down, lies in row (2y + 1) * h / (2 size).
        const int sourceY = (2 * y + 1) * source.height() / (2 * size);
        // From 2 columns to 5, x = 1 gives 3 * 2 / 10 = 0 and x = 2 gives 5 * 2 / 10 = 1. The last
        // x stays below the width, as 2x + 1 is less than 2 * size.
        for (int x = 0; x < size; ++x)
            enlarged.setPixel(x, y, source.pixel((2 * x + 1) * source.width() / (2 * size), sourceY));
    }
    return enlarged;
}

namespace {

std::string Number(int value)
{
    return std::to_string(value);
}

std::string ColourAttributes(QRgb pixel)
{
    // Holds '#', six hex digits and the terminating zero.
    char fill[8];
    std::snprintf(fill, sizeof fill, "#%02X%02X%02X", qRed(pixel), qGreen(pixel), qBlue(pixel));
    std::string attributes = std::string("fill=\"") + fill + "\"";
    // Opaque is SVG's default, so the attribute is left out there; alpha 128 gives 0.502.
    if (qAlpha(pixel) != 255) {
        char opacity[16];
        std::snprintf(opacity, sizeof opacity, "%.4g", qAlpha(pixel) / 255.0);
        attributes += std::string(" fill-opacity=\"") + opacity + "\"";
    }
    return attributes;
}

}  // namespace

std::string IconSvg(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // Each run of one colour along a row is one rectangle of the colour's path.
    std::map<QRgb, std::string> paths;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width();) {
            const QRgb pixel = pixels.pixel(x, y);
            int end = x + 1;
            while (end < pixels.width() && pixels.pixel(end, y) == pixel)
                ++end;
            // A run of 3 pixels from x = 2 in row 5 adds "M2 5h3v1h-3z". Transparent runs add
            // nothing, but x still moves past them.
            if (qAlpha(pixel) != 0)
                paths[pixel]
                    += "M" + Number(x) + " " + Number(y) + "h" + Number(end - x) + "v1h-" + Number(end - x) + "z";
            x = end;
        }
    }
    const std::string width = Number(pixels.width());
    const std::string height = Number(pixels.height());
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
        + width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height
        + "\" shape-rendering=\"crispEdges\">\n";
    // The map is sorted by colour value, so equal images give equal text. The rectangles do not
    // overlap, so the order does not alter the picture.
    for (const auto& [pixel, path] : paths)
        svg += "  <path " + ColourAttributes(pixel) + " d=\"" + path + "\"/>\n";
    return svg + "</svg>\n";
}
