// CDC and CPaintDC: drawing on a window while it handles WM_PAINT.
#pragma once

#include "WindowsTypes.h"

class CWnd;

/// A device context, or none, when drawing is dropped.
class CDC {
public:
    /// The device context, or null.
    [[nodiscard]] HDC GetSafeHdc() const { return m_hDC; }
    /// Draws `icon` at its standard size with its top-left corner at (`x`, `y`); FALSE when there
    /// is no icon or nothing to draw on.
    BOOL DrawIcon(int x, int y, HICON icon);

protected:
    HDC m_hDC = nullptr;  ///< the device context in use
};

/// The painting of one `WM_PAINT`: `BeginPaint` when constructed, `EndPaint` when destroyed.
class CPaintDC : public CDC {
public:
    /// Begins painting `window`.
    explicit CPaintDC(CWnd* window);
    /// Ends painting.
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

private:
    HWND m_hWnd = nullptr;
    PAINTSTRUCT m_ps{};
};
