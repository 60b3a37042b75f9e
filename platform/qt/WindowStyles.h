// Style bits of windows and controls, as the dialog templates carry them.
#pragma once

#include "WindowsTypes.h"

inline constexpr DWORD WS_POPUP = 0x80000000;        ///< a top-level window without a frame of its own
inline constexpr DWORD WS_CHILD = 0x40000000;        ///< a control inside its dialog
inline constexpr DWORD WS_VISIBLE = 0x10000000;      ///< shown
inline constexpr DWORD WS_CAPTION = 0x00C00000;      ///< a title bar (with a border)
inline constexpr DWORD WS_BORDER = 0x00800000;       ///< a thin border
inline constexpr DWORD WS_SYSMENU = 0x00080000;      ///< a window menu and close box
inline constexpr DWORD WS_GROUP = 0x00020000;        ///< starts a group of controls
inline constexpr DWORD WS_TABSTOP = 0x00010000;      ///< Tab stops at the control
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;  ///< (top-level windows) a minimise button
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;  ///< (top-level windows) a maximise button

inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;  ///< the window has its own taskbar entry

inline constexpr DWORD DS_SETFONT = 0x00000040;     ///< the template names a font
inline constexpr DWORD DS_MODALFRAME = 0x00000080;  ///< a dialog frame, not resizable
inline constexpr DWORD DS_CENTER = 0x00000800;      ///< centre the dialog

inline constexpr DWORD BS_PUSHBUTTON = 0x0;     ///< a push button
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;  ///< the dialog's default push button
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;   ///< a check box that toggles itself
inline constexpr DWORD BS_GROUPBOX = 0x7;       ///< a frame around a group of controls
inline constexpr DWORD BS_TYPEMASK = 0xF;       ///< the bits that say which kind of button

inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;  ///< the text scrolls sideways past the right edge
inline constexpr DWORD ES_NUMBER = 0x2000;       ///< only digits from the keyboard

inline constexpr DWORD SS_LEFT = 0x0;         ///< left-aligned text, wrapped at word breaks
inline constexpr DWORD SS_ICON = 0x3;         ///< an icon named by the control's text
inline constexpr DWORD SS_TYPEMASK = 0x1F;    ///< the bits that say which kind of static control
inline constexpr DWORD SS_NOPREFIX = 0x0080;  ///< "&" is shown as it is and marks no mnemonic
