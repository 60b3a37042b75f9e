/*
 * Exchanges the tick with the control by messages; without a window, reading gives unchecked and
 * setting does nothing.
 */
#include "CButton.h"

int CButton::GetCheck() const
{
    HWND button = GetSafeHwnd();
    return button && SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    if (HWND button = GetSafeHwnd())
        SendMessageW(button, BM_SETCHECK, static_cast<WPARAM>(check != BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED), 0);
}
