// Dialog units: positions and sizes measured in a quarter of the dialog font's average character
// width and an eighth of its height.
#pragma once

#include <QFont>
#include <QRect>

#include <string_view>

/// The font's average character width and its height, in pixels.
struct DialogBaseUnits {
    int cx = 0;  ///< average width of the 52 letters A-Z and a-z, rounded
    int cy = 0;  ///< ascent plus descent
};

/// The font that a template names. "MS Sans Serif" does not exist here: the desktop's own
/// sans-serif stands in for it, at the template's size.
[[nodiscard]] QFont DialogFont(std::string_view name, int pointSize, int weight = 0, bool italic = false);

/// The base units of `font`, computed as the platform does: the width of "A".."Z" "a".."z"
/// divided by 26, plus one, halved (so the average of the 52 letters, rounded), and the height.
[[nodiscard]] DialogBaseUnits DialogBaseUnitsOf(const QFont& font);

/// `number` * `numerator` / `denominator`, rounded half away from zero, as the platform's MulDiv.
[[nodiscard]] int MulDiv(int number, int numerator, int denominator);

/// A rectangle in dialog units converted to pixels with `units`.
[[nodiscard]] QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy);
