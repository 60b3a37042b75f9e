// CDemoDialog: the main dialog, where the user asks for a page of so many columns and rows.
#pragma once

#include "CButton.h"
#include "CDialog.h"
#include "CEdit.h"

/// The main dialog, from template `IDD_DEMO`: a column field preset to "5", a row field preset
/// to "20", the check box "Insert Scrolltext", "Create Html" (`OnCreatePage`) and "OK". Its window
/// menu ends with "&About Quorvel...", which opens the About box.
class CDemoDialog : public CDialog {
public:
    /// The dialog, owned by `pParent` when given; loads the icon, makes no window.
    explicit CDemoDialog(CWnd* pParent = nullptr);

    /// The dialog's table: `WM_SYSCOMMAND`, `WM_PAINT`, `WM_QUERYDRAGICON`, the click of "Create Html".
    static const MessageMap* GetThisMessageMap();

protected:
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
    /// Binds the check box, the row field and the column field.
    void DoDataExchange(CDataExchange* pDX) override;
    /// Adds the About item to the window menu, sets the icons and the presets.
    BOOL OnInitDialog() override;

    /// The About command (16 to 31) opens the About box; everything else gets the default.
    void OnSysCommand(UINT nID, LPARAM lParam);
    /// While minimised, draws the icon centred in the client area; otherwise the default painting.
    void OnPaint();
    /// The icon, as the cursor for dragging the minimised window.
    HCURSOR OnQueryDragIcon();
    /// Makes the page: the create-page command with this dialog's fields.
    void OnCreatePage();

private:
    CButton m_checkScrollText;
    CEdit m_editRows;
    CEdit m_editColumns;
    HICON m_hIcon;
};
