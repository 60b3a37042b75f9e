/*
 * Judges from environment variables alone whether a window can be shown, and gives the reason as
 * text when it cannot. Without a requested platform either display variable is enough; otherwise
 * the first usable entry of the requested list settles it.
 */
#include "DisplayCheck.h"

#include <cstdlib>
#include <string_view>

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value && *value;
}

}  // namespace

std::string FindDisplayProblem()
{
    const bool x11 = IsSet("DISPLAY");
    const bool wayland = IsSet("WAYLAND_DISPLAY");
    const char* requested = std::getenv("QT_QPA_PLATFORM");
    if (!requested || !*requested) {
        if (x11 || wayland)
            return {};
        return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    // A list such as "xcb;offscreen" is tried in order; each entry may carry ":options".
    std::string_view list(requested);
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        std::string_view entry = list.substr(0, end);
        entry = entry.substr(0, entry.find(':'));
        // An entry whose display variable is missing does not end the search: with neither
        // variable set, "xcb;offscreen" passes over xcb and succeeds at offscreen.
        if (entry == "xcb") {
            if (x11)
                return {};
        } else if (entry.substr(0, 7) == "wayland") {
            if (wayland)
                return {};
        } else if (!entry.empty()) {
            return {};  // a platform that needs no display server, e.g. offscreen or vnc
        }
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    return "no display: QT_QPA_PLATFORM=" + std::string(requested) + " needs "
        + (std::string_view(requested).find("wayland") != std::string_view::npos ? "WAYLAND_DISPLAY" : "DISPLAY")
        + ", which is not set";
}
