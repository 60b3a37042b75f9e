// CDialog: a modal dialog made by the system's dialog manager from a template among the resources.
#pragma once

#include "CDataExchange.h"
#include "CWnd.h"

/// A modal dialog. The constructor only remembers the template and the parent; `DoModal` has the
/// dialog manager make the window from the template resource, runs `OnInitDialog`, runs the
/// modal loop and destroys the window again.
///
///     class CAboutDialog : public CDialog {
///     public:
///         CAboutDialog() : CDialog(IDD_ABOUT) {}
///     };
///     CAboutDialog about;
///     about.DoModal();  // IDOK or IDCANCEL
///
/// "OK" (and Enter, which picks the default button) runs `OnOK`; Escape and the close box run
/// `OnCancel`. With no position in the template, the dialog opens centred over its owner (the
/// parent, else the application's main window), or over the screen.
class CDialog : public CWnd {
public:
    /// Remembers template `templateId` and `parent`; makes no window.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    /// Runs the dialog: `IDOK`, `IDCANCEL` or whatever `EndDialog` was given; -1 when the template
    /// is missing or the window cannot be made. Returns after the window is destroyed.
    virtual INT_PTR DoModal();
    /// Ends the modal loop with `result`.
    void EndDialog(int result);
    /// Runs `DoDataExchange`: TRUE from the controls, FALSE into them. TRUE when it succeeded.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    /// The template's number.
    [[nodiscard]] UINT GetTemplateId() const { return m_nIDTemplate; }

    /// The dialog's table: `IDOK` to `OnOK`, `IDCANCEL` to `OnCancel`, `WM_INITDIALOG`.
    static const MessageMap* GetThisMessageMap();

protected:
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
    /// Runs the first exchange, so that the controls are bound; TRUE: focus on the first tab stop.
    virtual BOOL OnInitDialog();
    /// Exchanges data between the controls and the members; nothing here.
    virtual void DoDataExchange(CDataExchange* pDX);
    /// Reads the controls (`UpdateData(TRUE)`), then ends with `IDOK`.
    virtual void OnOK();
    /// Ends with `IDCANCEL`.
    virtual void OnCancel();
    /// The dialog's default processing: `WM_CLOSE` becomes the command `IDCANCEL`; everything else
    /// goes to the dialog manager.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    [[nodiscard]] HWND FindOwnerWindow() const;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};
