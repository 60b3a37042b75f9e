// The demo's resources: dialog templates, string table, icon and version block.
#pragma once

#include "ResourceModule.h"

/// All of the demo's resources. Linking the demo's resource file in makes them the program's.
[[nodiscard]] const ResourceModule& DemoResources();

/// The copyright notice, shown in the About box and kept in the version block.
inline constexpr const char* kCopyrightNotice = "Copyright (C) 2026";
