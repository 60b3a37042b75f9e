// CEdit: an edit field of a dialog.
#pragma once

#include "CWnd.h"

/// An edit field. Its text is read and replaced with `GetWindowText` and `SetWindowText`;
/// the object is bound to the field by `DDX_Control`.
class CEdit : public CWnd {
public:
    /// The number of characters the field accepts; the platform's default is no practical limit.
    [[nodiscard]] int GetLimitText() const;
};
