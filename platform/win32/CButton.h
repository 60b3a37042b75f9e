// CButton: a push button, check box or group box of a dialog.
#pragma once

#include "CWnd.h"

/// A button. For a check box, `GetCheck` and `SetCheck` read and set the tick (`BST_CHECKED`,
/// `BST_UNCHECKED`); the object is bound to the control by `DDX_Control`.
class CButton : public CWnd {
public:
    /// `BST_CHECKED` when the check box is ticked, else `BST_UNCHECKED` (also for a push button).
    [[nodiscard]] int GetCheck() const;
    /// Ticks (`BST_CHECKED`) or clears the check box.
    void SetCheck(int check);
};
