// Icons from the program's resources, loaded once and shared by the system.
#pragma once

#include "WindowsTypes.h"

/// The icon group `id` at the standard size (`SM_CXICON`); null when the resources have none.
[[nodiscard]] HICON AfxLoadIcon(UINT id);
/// For an icon that `AfxLoadIcon` gave, the same group's image for the small size (`SM_CXSMICON`),
/// which the group holds drawn for that size; any other icon as it is.
[[nodiscard]] HICON SmallIconOf(HICON icon);
