// ResourceScript: the program's resources as data, written as a script for the resource compiler.
#pragma once

#include "ResourceModule.h"

#include <functional>
#include <string>
#include <string_view>

/// What goes into the script besides the module's data: files that it names.
struct ResourceFiles {
    /// The icon file of icon group `id`, as the resource compiler should open it.
    std::function<std::string(int id)> iconFile;
    /// The application manifest, or empty for none.
    std::string manifestFile;
};

/// The resource script (UTF-8, `#pragma code_page(65001)`) of every dialog template, string,
/// icon group and the version block of `module`, each in its language, with the numbers, texts,
/// styles and dialog-unit rectangles exactly as the data has them, so that the compiled resources
/// are the ones the Qt backend shows.
[[nodiscard]] std::string ResourceScript(const ResourceModule& module, const ResourceFiles& files);

/// `text` as a quoted string of the script: quotes doubled, backslashes and control characters
/// escaped.
[[nodiscard]] std::string QuotedScriptText(std::string_view text);
