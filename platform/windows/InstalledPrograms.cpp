// Installed programs on Windows: found as the system finds a command; no package manager to name.
#include "InstalledPrograms.h"

#include <windows.h>

bool IsProgramInstalled(std::string_view name)
{
    if (name.empty())
        return false;
    const std::string text(name);
    char found[MAX_PATH];
    return SearchPathA(nullptr, text.c_str(), ".exe", MAX_PATH, found, nullptr) != 0;
}

std::string PackageInstallCommand(std::string_view)
{
    return {};
}
