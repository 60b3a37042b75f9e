/*
 * Looks for a program by testing candidate paths on disk, folder by folder in PATH order until the
 * first hit, and words an install command as text without running it.
 */
#include "InstalledPrograms.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat status { };
    // Folders usually pass the X_OK test too, so the S_ISREG test keeps them out; stat follows
    // links, so a link to a program counts.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool IsProgramInstalled(std::string_view name)
{
    if (name.empty())
        return false;
    if (name.find('/') != std::string_view::npos)
        return IsExecutableFile(std::string(name));
    // Without PATH, the shell searches the system's default folders.
    const char* searchPath = std::getenv("PATH");
    const std::string_view folders = searchPath != nullptr ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    // With "<=", an empty last folder is still tried: "/bin:" has size 5, the first pass leaves
    // `from` at 5, and the second takes "" as ".".
    for (std::size_t from = 0; from <= folders.size();) {
        std::size_t to = folders.find(':', from);
        if (to == std::string_view::npos)
            to = folders.size();
        const std::string_view folder = folders.substr(from, to - from);
        if (IsExecutableFile((folder.empty() ? std::string(".") : std::string(folder)) + "/" + std::string(name)))
            return true;
        from = to + 1;
    }
    return false;
}

std::string PackageInstallCommand(std::string_view package)
{
    // The effective user decides, so under sudo the prefix is left out.
    return (geteuid() == 0 ? "apt-get install " : "sudo apt-get install ") + std::string(package);
}
