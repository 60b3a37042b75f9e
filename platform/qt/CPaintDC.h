// CDC and CPaintDC: drawing on a window while it handles WM_PAINT.
#pragma once

#include "WindowsTypes.h"

#include <QPainter>

#include <optional>

class CWnd;

/// A device context: the painter that draws, or none, when drawing is dropped.
class CDC {
public:
    /// The painter, or null.
    [[nodiscard]] HDC GetSafeHdc() const { return m_hDC; }
    /// Draws `icon` at its standard size with its top-left corner at (`x`, `y`); FALSE when there
    /// is no icon or nothing to draw on.
    BOOL DrawIcon(int x, int y, HICON icon);

protected:
    HDC m_hDC = nullptr;  ///< the painter in use
};

/// The painting of one `WM_PAINT`: begins when constructed and ends when destroyed. It draws into
/// the device context that the message carries in its first parameter, if any; otherwise on the
/// window when Qt is painting it; otherwise nowhere (a minimised window, which the desktop here
/// never paints).
class CPaintDC : public CDC {
public:
    /// Begins painting `window`.
    explicit CPaintDC(CWnd* window);
    /// Ends painting.
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

private:
    std::optional<QPainter> m_ownPainter;
};
