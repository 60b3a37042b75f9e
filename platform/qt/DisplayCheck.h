// Whether the program has a display to show its windows on.
#pragma once

#include <string>

/// Why no window can be shown here, judged from the environment before Qt is started (Qt ends
/// the program when its platform cannot start); empty when a display or a platform without one
/// (such as QT_QPA_PLATFORM=offscreen) is there.
[[nodiscard]] std::string FindDisplayProblem();
