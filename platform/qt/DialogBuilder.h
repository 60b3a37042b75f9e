// Builds a dialog's window and controls from its template.
#pragma once

#include "DialogTemplate.h"
#include "DialogUnits.h"

class DialogWindow;
class MessageReceiver;
class QWidget;

/// The name of the property that holds a control's id on its widget.
inline constexpr const char* kControlIdProperty = "quorvelControlId";

/// Makes the window of `dialog` for `owner`, with its controls in template order (which is the
/// tab order), placed in dialog units of the template's font, and owned by `parent` when that is
/// not null. The window is not shown. Button clicks are delivered to `owner` as `WM_COMMAND`.
[[nodiscard]] DialogWindow* BuildDialogWindow(const DialogTemplate& dialog, MessageReceiver& owner, QWidget* parent);

/// The base units of the window's font, as its controls were placed with.
[[nodiscard]] DialogBaseUnits DialogBaseUnitsOf(const QWidget& window);
