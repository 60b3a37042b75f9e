/*
 * Looks the control's window up through the dialog and attaches the object to it.
 */
#include "CDataExchange.h"

#include "CWnd.h"

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    if (control.GetSafeHwnd() || !pDX || !pDX->m_pDlgWnd)
        return;
    HWND window = nullptr;
    pDX->m_pDlgWnd->GetDlgItem(id, &window);
    control.Attach(window);
}
