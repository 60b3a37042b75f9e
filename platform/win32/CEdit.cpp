/*
 * Asks the edit control for its text limit, 0 without a window.
 */
#include "CEdit.h"

int CEdit::GetLimitText() const
{
    HWND field = GetSafeHwnd();
    return field ? static_cast<int>(SendMessageW(field, EM_GETLIMITTEXT, 0, 0)) : 0;
}
