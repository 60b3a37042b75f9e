// ResourceReader: the resources of a built program read back through the system's own resource
// functions, decoded into the layer's resource data types for comparison.
#pragma once

#include "ResourceModule.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// `text` (UTF-16) in UTF-8.
[[nodiscard]] std::string Utf8Of(std::wstring_view text);

/// A control as its template in the program holds it.
struct ReadControl {
    std::string windowClass;  ///< "Button", "Edit", "Static" for the predefined classes' ordinals
    int id = 0;               ///< as stored: 16 bits in a standard template, 32 in an extended one
    std::string text;         ///< the text, empty for an ordinal
    int textOrdinal = 0;      ///< the resource number the text names, or 0
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0, exStyle = 0, helpId = 0;
};

/// A dialog template as the program holds it.
struct ReadDialog {
    bool extended = false;
    DWORD style = 0, exStyle = 0, helpId = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    int pointSize = 0, fontWeight = 0, italic = 0, charset = 0;
    std::string fontName;
    std::vector<ReadControl> controls;
};

/// One entry of an icon group.
struct ReadIconImage {
    int width = 0, height = 0, colours = 0, bitsPerPixel = 0, id = 0;
};

/// The program's resources, loaded as data (nothing of it runs).
class ResourceReader {
public:
    /// Loads `program`; `IsLoaded` says whether that worked.
    explicit ResourceReader(const std::wstring& program);
    ~ResourceReader();
    ResourceReader(const ResourceReader&) = delete;
    ResourceReader& operator=(const ResourceReader&) = delete;

    [[nodiscard]] bool IsLoaded() const { return m_module != nullptr; }
    /// The bytes of resource `id` of `type` in `language`, or none.
    [[nodiscard]] std::optional<std::string> Bytes(LPCWSTR type, int id, LANGID language) const;
    /// The numbers of every resource of `type`, in every language.
    [[nodiscard]] std::vector<int> Names(LPCWSTR type) const;
    /// The dialog template `id`, or none.
    [[nodiscard]] std::optional<ReadDialog> Dialog(int id, LANGID language) const;
    /// The string `id` (UTF-8), or none.
    [[nodiscard]] std::optional<std::string> String(int id, LANGID language) const;
    /// The entries of icon group `id`, or none.
    [[nodiscard]] std::optional<std::vector<ReadIconImage>> IconGroup(int id, LANGID language) const;

private:
    HMODULE m_module = nullptr;
};
