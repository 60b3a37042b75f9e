// Dialog templates as data: the window and its controls in dialog units, as a resource holds them.
#pragma once

#include "WindowsTypes.h"

#include <cstdint>
#include <span>
#include <string_view>

/// The window class of a control; its style bits then say which kind of control it is.
enum class ControlClass : std::uint8_t {
    Button,  ///< push button, check box or group box (`BS_*`)
    Edit,    ///< edit field (`ES_*`)
    Static,  ///< text or icon (`SS_*`)
};

/// A control's text: a string, or a resource named by number (the icon of an `SS_ICON`).
struct TemplateText {
    /// A text given as a string.
    constexpr TemplateText(const char* string)  // NOLINT(google-explicit-constructor): templates read as tables
        : text(string)
    { }
    /// A resource named by its number.
    static constexpr TemplateText Ordinal(int id)
    {
        TemplateText named("");
        named.ordinal = id;
        return named;
    }

    std::string_view text;  ///< the text; empty for an ordinal
    int ordinal = 0;        ///< the resource number, or 0 when the text is a string
};

/// One control of a dialog template.
struct ControlTemplate {
    ControlClass windowClass;  ///< which window class
    int id;                    ///< the control id; `IDC_STATIC` (-1) for controls never addressed
    TemplateText text;         ///< the text, or the resource it names
    int x, y, cx, cy;          ///< position and size in dialog units, from the client area's top-left
    DWORD style;               ///< `WS_*` and the class's own style bits
    DWORD exStyle = 0;         ///< extended style
    DWORD helpId = 0;          ///< help context id (extended templates)
};

/// A dialog template: the window's caption, size, font and style, and its controls in template
/// order, which is also the tab order.
struct DialogTemplate {
    bool extended;                              ///< an extended template (version 1) rather than a standard one
    std::string_view caption;                   ///< the title bar text
    int x, y, cx, cy;                           ///< position and size of the client area in dialog units
    std::string_view fontName;                  ///< the font that sets the dialog units (`DS_SETFONT`)
    int pointSize;                              ///< its size in points
    int fontWeight = 0;                         ///< extended templates: the weight, 0 for the default
    bool italic = false;                        ///< extended templates: italic
    int charset = 1;                            ///< extended templates: the character set, 1 for the default
    DWORD style = 0;                            ///< `WS_*` and `DS_*` bits
    DWORD exStyle = 0;                          ///< `WS_EX_*` bits
    DWORD helpId = 0;                           ///< help context id (extended templates)
    std::span<const ControlTemplate> controls;  ///< in template order
};
