// Message numbers, command ids and notifications that windows of the layer exchange.
#pragma once

#include "WindowsTypes.h"

/// The default button's command, "OK".
inline constexpr int IDOK = 1;
/// The cancel command: Escape and the close box.
inline constexpr int IDCANCEL = 2;
/// The id of controls that the code never addresses.
inline constexpr int IDC_STATIC = -1;
/// The standard Help command, routed to the application object.
inline constexpr UINT ID_HELP = 0xE146;

inline constexpr UINT WM_DESTROY = 0x0002;         ///< the window is being destroyed
inline constexpr UINT WM_PAINT = 0x000F;           ///< paint; wParam may carry a device context to paint into
inline constexpr UINT WM_CLOSE = 0x0010;           ///< close the window
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;   ///< which cursor to show while dragging the minimised window
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;  ///< erase behind the icon of a minimised window; wParam: the DC
inline constexpr UINT WM_SETICON = 0x0080;         ///< set the big (wParam 1) or small (0) window icon
inline constexpr UINT WM_INITDIALOG = 0x0110;      ///< the dialog's controls exist; result: set the focus
inline constexpr UINT WM_COMMAND = 0x0111;         ///< wParam: command id (low) and notification (high)
inline constexpr UINT WM_SYSCOMMAND = 0x0112;      ///< a command of the window menu; wParam: its value
inline constexpr UINT WM_CONTEXTMENU = 0x007B;     ///< the user asked for a context menu

/// The notification of a clicked button; a command from a menu or key carries it too.
inline constexpr UINT BN_CLICKED = 0;

/// System command: close the window.
inline constexpr UINT SC_CLOSE = 0xF060;
/// System command: minimise the window.
inline constexpr UINT SC_MINIMIZE = 0xF020;
/// System command: restore the window.
inline constexpr UINT SC_RESTORE = 0xF120;

/// The big window icon for `WM_SETICON` and `SetIcon`.
inline constexpr int ICON_BIG = 1;
/// The small window icon.
inline constexpr int ICON_SMALL = 0;
