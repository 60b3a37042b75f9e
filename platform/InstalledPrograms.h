// Whether a program is on this machine, and how to get it when it is not.
#pragma once

#include <string>
#include <string_view>

/// Whether `name` is a program that the shell would run: a regular, executable file in one of
/// the folders of PATH (an empty folder in PATH is the current one, as the shell takes it).
/// A `name` with a slash in it is that file itself.
[[nodiscard]] bool IsProgramInstalled(std::string_view name);

/// The command that installs the Debian package `package` for the user who runs this program:
/// "apt-get install PACKAGE" for root, "sudo apt-get install PACKAGE" for anyone else.
[[nodiscard]] std::string PackageInstallCommand(std::string_view package);
