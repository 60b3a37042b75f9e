// What quorvel-demo tells a user whose machine has no display.
#pragma once

#include <string>
#include <string_view>

namespace no_display_detail {

// The program's path as a shell word: quoted when it holds anything but plain path characters.
inline std::string ShellWord(std::string_view text)
{
    const bool plain = !text.empty()
        && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                  "0123456789/._+-")
            == std::string_view::npos;
    if (plain)
        return std::string(text);
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// quorvel-page as it stands beside the demo: in the build tree, cli/ is demo/'s sibling; once
// installed, both are in one folder; started from the PATH, so is the tool.
inline std::string PageToolBeside(std::string_view program)
{
    const std::size_t slash = program.rfind('/');
    if (slash == std::string_view::npos)
        return "quorvel-page";
    const std::string_view folder = program.substr(0, slash);
    if (folder == "demo" || folder.ends_with("/demo"))
        return std::string(folder.substr(0, folder.size() - 4)) + "cli/quorvel-page";
    return std::string(folder) + "/quorvel-page";
}

}  // namespace no_display_detail

/// Printed after the line that says there is no display. `program` is the program as it was
/// started (argv[0]), so that the commands shown run as they stand, from the build tree too.
/// `installXvfb` is empty when xvfb-run is installed; otherwise it is the command that installs it
/// (such as "sudo apt-get install xvfb"), given beside the command that needs it.
inline std::string NoDisplayAdvice(std::string_view program, std::string_view installXvfb = {})
{
    const std::string demo = no_display_detail::ShellWord(program.empty() ? "quorvel-demo" : program);
    std::string advice = "quorvel-demo needs a graphical desktop (X11 or Wayland). Without one:\n"
                         "  run it on a virtual display:    xvfb-run "
        + demo + "\n";
    if (!installXvfb.empty())
        advice += "    (xvfb-run is not installed; to get it: " + std::string(installXvfb) + ")\n";
    return advice + "  run it with no display at all:  QT_QPA_PLATFORM=offscreen " + demo
        + "  (nothing is shown)\n"
          "  make the page without a window: "
        + no_display_detail::ShellWord(no_display_detail::PageToolBeside(program)) + " --output TestTableFile.html";
}
