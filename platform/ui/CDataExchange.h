// CDataExchange and DDX_Control: binding a dialog's controls to its members.
#pragma once

#include "WindowsTypes.h"

class CWnd;

/// One exchange between a dialog and its members; `m_bSaveAndValidate` says the direction.
class CDataExchange {
public:
    /// An exchange for `dialog`: TRUE reads the controls (on OK), FALSE fills them (at start).
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog)
        , m_bSaveAndValidate(saveAndValidate)
    { }

    CWnd* m_pDlgWnd;          ///< the dialog whose controls are exchanged
    BOOL m_bSaveAndValidate;  ///< TRUE: from the controls; FALSE: into them
};

/// Binds `control` to the dialog's control `id` at the first exchange; later exchanges leave the
/// binding alone. A missing control leaves `control` unbound.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
