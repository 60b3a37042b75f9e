// The numbers of the demo's resources, controls and commands.
#pragma once

inline constexpr int IDD_ABOUT = 100;       ///< the About box's template
inline constexpr int IDS_ABOUT_ITEM = 101;  ///< "&About Quorvel...", the window menu's About item
inline constexpr int IDD_DEMO = 102;        ///< the main dialog's template
inline constexpr int IDI_MAIN = 128;        ///< the program's icon

inline constexpr int IDC_COLUMNS = 1000;      ///< the column-count field
inline constexpr int IDC_ROWS = 1001;         ///< the row-count field
inline constexpr int IDC_CREATE_PAGE = 1002;  ///< "Create Html"
inline constexpr int IDC_SCROLL_TEXT = 1003;  ///< "Insert Scrolltext"

/// The window menu's About command; its low four bits are clear, as system commands need.
inline constexpr unsigned IDM_SHOWABOUT = 16;

/// The version block's resource number.
inline constexpr int VS_VERSION_INFO = 1;
