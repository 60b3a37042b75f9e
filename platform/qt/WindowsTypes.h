// The integer and handle types that the class-library layer passes around.
#pragma once

#include <cstdint>

class QIcon;
class QMenu;
class QPainter;
class QWidget;

/// A truth value as the class library passes it: 0 is false, anything else true.
using BOOL = int;
/// The true value that the layer returns.
inline constexpr BOOL TRUE = 1;
/// The false value.
inline constexpr BOOL FALSE = 0;

/// An unsigned 32-bit number: ids, flags, message numbers.
using UINT = std::uint32_t;
/// Flags of 32 bits.
using DWORD = std::uint32_t;
/// A pointer-sized signed result, e.g. of `DoModal`.
using INT_PTR = std::intptr_t;
/// A message's first parameter.
using WPARAM = std::uintptr_t;
/// A message's second parameter.
using LPARAM = std::intptr_t;
/// What a message handler gives back.
using LRESULT = std::intptr_t;

/// A window: the Qt widget that shows it.
using HWND = QWidget*;
/// An icon, shared and owned by the resources it came from; null when there is none.
using HICON = const QIcon*;
/// A cursor; the layer uses icons as cursors, as the platform does.
using HCURSOR = HICON;
/// A menu.
using HMENU = QMenu*;
/// A device context: the painter that draws on a window.
using HDC = QPainter*;

/// The low 16 bits of a message parameter.
constexpr UINT LOWORD(WPARAM value)
{
    return static_cast<UINT>(value & 0xFFFFu);
}
/// The high 16 bits of the low 32 bits of a message parameter.
constexpr UINT HIWORD(WPARAM value)
{
    return static_cast<UINT>((value >> 16) & 0xFFFFu);
}
/// A message parameter from a low and a high 16-bit half.
constexpr WPARAM MAKEWPARAM(UINT low, UINT high)
{
    return static_cast<WPARAM>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
