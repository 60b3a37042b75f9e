// The desktop's standard sizes.
#pragma once

inline constexpr int SM_CXICON = 11;  ///< the standard icon width in pixels
inline constexpr int SM_CYICON = 12;  ///< the standard icon height in pixels

/// The desktop's value for `index` (`SM_CXICON`, `SM_CYICON`); 0 for one it does not know.
[[nodiscard]] int GetSystemMetrics(int index);
