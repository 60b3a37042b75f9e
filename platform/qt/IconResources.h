// Icons from the resources, loaded once and shared.
#pragma once

#include "WindowsTypes.h"

/// The icon group `id` with all its images, or null when the resources have none. The icon is
/// shared: it stays valid until the application object of Qt is destroyed, and no caller frees it.
[[nodiscard]] HICON AfxLoadIcon(int id);
