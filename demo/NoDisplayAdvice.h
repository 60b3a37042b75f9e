// What quorvel-demo tells a user whose machine has no display.
#pragma once

/// Printed after the line that says there is no display.
inline constexpr const char* kNoDisplayAdvice
    = "quorvel-demo needs a graphical desktop (X11 or Wayland). Without one:\n"
      "  run it on a virtual display:    xvfb-run quorvel-demo\n"
      "  run it with no display at all:  QT_QPA_PLATFORM=offscreen quorvel-demo  (nothing is shown)\n"
      "  make the page without a window: quorvel-page --output TestTableFile.html";
