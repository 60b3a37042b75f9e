/*
 * Reads and sets a button's check mark through its Qt widget; a widget that cannot be checked
 * reads as `BST_UNCHECKED` and ignores `SetCheck`.
 */
#include "CButton.h"

#include <QAbstractButton>

int CButton::GetCheck() const
{
    const auto* button = qobject_cast<const QAbstractButton*>(GetSafeHwnd());
    return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    if (auto* button = qobject_cast<QAbstractButton*>(GetSafeHwnd()); button && button->isCheckable())
        button->setChecked(check != BST_UNCHECKED);
}
