/*
 * Makes a template's font and converts dialog units to pixels. DialogBaseUnitsOf measures the
 * font, and MapDialogRect scales by the result through MulDiv.
 */
#include "DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

#include <cstdint>

QFont DialogFont(std::string_view name, int pointSize, int weight, bool italic)
{
    QFont font;
    if (name == "MS Sans Serif" || name == "MS Shell Dlg" || name.empty()) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
    } else {
        font = QFont(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    font.setPointSize(pointSize);
    // A weight of 0 keeps the font's own.
    if (weight > 0)
        font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

DialogBaseUnits DialogBaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // A width of 325 gives 325 / 26 = 12, then (12 + 1) / 2 = 6.
    return {(width / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    // Rounds the magnitude and restores the sign afterwards: -5 * 1 / 2 becomes (5 + 1) / 2 = 3,
    // hence -3.
    const std::int64_t magnitude
        = ((product < 0 ? -product : product) + half) / (denominator < 0 ? -denominator : denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy)
{
    const int left = MulDiv(x, units.cx, 4);
    const int top = MulDiv(y, units.cy, 8);
    // Converts edges, not sizes, so that adjoining rectangles still meet after rounding. With
    // units.cx 6, x 1 and cx 1 give edges 2 and 3, a width of 1, where the size alone would round
    // to 2.
    const int right = MulDiv(x + cx, units.cx, 4);
    const int bottom = MulDiv(y + cy, units.cy, 8);
    return {left, top, right - left, bottom - top};
}
