// IconFile: the images of one icon as an icon file, which the resource compiler takes.
#pragma once

#include "XpmImage.h"

#include <span>
#include <string>

/// The icon file with `images` in their order, each with 16 colours (4 bits a pixel) and a
/// transparency mask, as the resource compiler turns it into icon resources.
[[nodiscard]] std::string IconFileBytes(std::span<const XpmImage> images);
