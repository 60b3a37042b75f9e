// The program's resources, found by number: dialog templates, strings, icons and the version block.
#pragma once

#include "DialogTemplate.h"
#include "VersionInfo.h"

#include <cstdint>
#include <span>
#include <string_view>

/// A language id of a resource, e.g. 1033 for English (United States).
using LANGID = std::uint16_t;

/// A dialog template under its number.
struct DialogResource {
    int id;                        ///< the template's number, e.g. `IDD_ABOUT`
    LANGID language;               ///< the language it is written in
    const DialogTemplate& dialog;  ///< the template
};

/// A string of the string table.
struct StringResource {
    int id;                 ///< the string's number
    LANGID language;        ///< its language
    std::string_view text;  ///< UTF-8
};

/// One image of an icon group.
struct IconImage {
    int id;                 ///< the icon resource's own number
    int size;               ///< width and height in pixels
    std::string_view path;  ///< where the image lies among the Qt resources, e.g. ":/demo/icon-32.xpm"
};

/// An icon group: one icon in several sizes.
struct IconResource {
    int id;                             ///< the group's number, e.g. `IDI_MAIN`
    LANGID language;                    ///< its language
    std::span<const IconImage> images;  ///< largest first
};

/// All resources of a program. A program has one; linking it in registers it (`ResourceRegistration`).
struct ResourceModule {
    std::span<const DialogResource> dialogs;  ///< the dialog templates
    std::span<const StringResource> strings;  ///< the string table
    std::span<const IconResource> icons;      ///< the icon groups
    const VersionInfo* version = nullptr;     ///< the version block, resource 1, if any
};

/// The program's resources; an empty module when none were linked in.
[[nodiscard]] const ResourceModule& AfxGetResourceHandle();
/// Makes `module` the program's resources (null: none); gives the previous ones.
const ResourceModule* AfxSetResourceHandle(const ResourceModule* module);

/// Registers a resource module while it is linked into the program, as a resource compiler's
/// output is: a namespace-scope object of this type in the resources' own source file.
class ResourceRegistration {
public:
    /// Makes `module` the program's resources.
    explicit ResourceRegistration(const ResourceModule& module) { AfxSetResourceHandle(&module); }
};

/// The dialog template `id`, or null when there is none.
[[nodiscard]] const DialogTemplate* FindDialogResource(int id);
/// The string `id`, or null when there is none.
[[nodiscard]] const StringResource* FindStringResource(int id);
/// The icon group `id`, or null when there is none.
[[nodiscard]] const IconResource* FindIconResource(int id);
