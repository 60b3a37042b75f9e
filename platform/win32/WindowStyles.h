// Style bits of windows and controls, as the dialog templates carry them: the platform's own.
#pragma once

#include "WindowsTypes.h"
