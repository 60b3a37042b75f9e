// CAboutDialog: the About box with the program's icon, name and version, and copyright notice.
#pragma once

#include "CDialog.h"

/// The About box, from template `IDD_ABOUT`. It closes with "OK", Enter, Escape or the close box.
class CAboutDialog : public CDialog {
public:
    /// An About box without a parent; it opens over the main window.
    CAboutDialog();

    /// The About box's table: none of its own, chained to the dialog's.
    static const MessageMap* GetThisMessageMap();

protected:
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
    /// Exchanges nothing of its own.
    void DoDataExchange(CDataExchange* pDX) override;
};
