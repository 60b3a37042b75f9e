// The desktop services behind the main dialog's command, replaceable by tests.
#pragma once

#include "CreatePageCommand.h"

#include <functional>
#include <string_view>
#include <system_error>

class CWnd;

/// What the main dialog's command asks of the desktop: the Save As dialog and the shell's open.
/// The program uses the real ones; tests put fakes here and put the real ones back.
struct DemoServices {
    /// Runs the Save As dialog owned by `owner`; the real one is `RunSaveAsDialog`.
    std::function<SaveAsAnswer(const SaveAsRequest& request, CWnd& owner)> runSaveAs;
    /// Hands a file to the desktop with "open"; the real one is `ShellOpen`.
    std::function<std::error_code(std::string_view path)> openInShell;
};

/// The services in use, the real ones unless a test replaced them.
[[nodiscard]] DemoServices& TheDemoServices();
/// The real services.
[[nodiscard]] DemoServices RealDemoServices();
