// Message numbers, command ids and notifications that windows of the layer exchange.
#pragma once

#include "WindowsTypes.h"

/// The id of controls that the code never addresses.
#ifndef IDC_STATIC
inline constexpr int IDC_STATIC = -1;
#endif
/// The standard Help command, routed to the application object.
inline constexpr UINT ID_HELP = 0xE146;
