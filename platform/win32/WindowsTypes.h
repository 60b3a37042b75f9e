// The integer and handle types that the class-library layer passes around: the platform's own.
#pragma once

// The layer's classes have members named like the platform's text functions (`SetWindowText`,
// `LoadString`, `MessageBox`, ...), which its headers make macros for their A and W forms. The
// layer calls the W functions by their full names, so the macros go, and a member keeps its name
// in every file, whatever that file includes first.
#include <windows.h>

#include <commdlg.h>

#undef AppendMenu
#undef DefWindowProc
#undef GetCurrentTime
#undef GetMenuString
#undef GetWindowText
#undef LoadIcon
#undef LoadString
#undef MessageBox
#undef SendMessage
#undef SetWindowText
// Named as constants by the resources' own headers.
#undef VFT_APP
#undef VOS__WINDOWS32
#undef VS_VERSION_INFO
