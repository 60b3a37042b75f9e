// The desktop's standard sizes: the platform's `GetSystemMetrics` with `SM_CXICON`, `SM_CYICON`.
#pragma once

#include "WindowsTypes.h"
