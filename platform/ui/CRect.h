// Points and rectangles in pixels, as the window functions give them.
#pragma once

/// A point in pixels.
struct CPoint {
    int x = 0;  ///< from the left
    int y = 0;  ///< from the top
};

/// A rectangle in pixels; `right` and `bottom` lie just outside it.
struct CRect {
    int left = 0;    ///< the left edge
    int top = 0;     ///< the top edge
    int right = 0;   ///< one past the right edge
    int bottom = 0;  ///< one past the bottom edge

    /// right - left.
    [[nodiscard]] int Width() const { return right - left; }
    /// bottom - top.
    [[nodiscard]] int Height() const { return bottom - top; }
};
