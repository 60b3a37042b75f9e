// The program's icon for the desktop's icon theme, made from the icon's own pixel images.
#pragma once

#include <QImage>

#include <string>

/// `image` enlarged to `size` × `size` pixels as pixel art is: every pixel takes the colour of the
/// image's pixel under its centre, so the colours stay the icon's own and nothing is blurred.
[[nodiscard]] QImage EnlargedIcon(const QImage& image, int size);

/// `image` as an SVG document of the same width and height: one square per pixel that is not
/// fully transparent, joined into one path per colour, drawn with crisp edges at any size.
[[nodiscard]] std::string IconSvg(const QImage& image);
