#include "CDialog.h"

#include "CWinApp.h"
#include "DialogBuilder.h"
#include "DialogWindow.h"
#include "ResourceModule.h"

#include <memory>

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDTemplate(templateId)
    , m_pParentWnd(parent)
{ }

CDialog::~CDialog()
{
    delete GetSafeHwnd();
}

const MessageMap* CDialog::GetThisMessageMap()
{
    static constexpr MessageMapEntry entries[] = {
        OnMessage<WM_INITDIALOG, &CDialog::HandleInitDialog>(),
        OnCommandId<IDOK, &CDialog::OnOK>(),
        OnCommandId<IDCANCEL, &CDialog::OnCancel>(),
    };
    static constexpr MessageMap map{&CWnd::GetThisMessageMap, entries};
    return &map;
}

QWidget* CDialog::FindOwnerWindow() const
{
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd())
        return m_pParentWnd->GetSafeHwnd()->window();
    // Without a parent the application's main window owns the dialog, as long as it has one.
    const CWinApp* app = AfxGetApp();
    const CWnd* main = app ? app->m_pMainWnd : nullptr;
    return main && main != this && main->GetSafeHwnd() ? main->GetSafeHwnd()->window() : nullptr;
}

void CDialog::PlaceWindow(const DialogTemplate& dialog)
{
    QWidget* window = GetSafeHwnd();
    if (dialog.x == 0 && dialog.y == 0) {
        CenterWindow();
        return;
    }
    const DialogBaseUnits units = DialogBaseUnitsOf(*window);
    const QRect offset = MapDialogRect(units, dialog.x, dialog.y, 0, 0);
    const QWidget* owner = window->parentWidget();
    window->move((owner ? owner->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0)) + offset.topLeft());
}

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* dialog = FindDialogResource(static_cast<int>(m_nIDTemplate));
    if (!dialog || GetSafeHwnd())
        return -1;
    // Owned here until Attach, so that nothing leaks if the window cannot be attached.
    std::unique_ptr<DialogWindow> window(BuildDialogWindow(*dialog, *this, FindOwnerWindow()));
    if (!Attach(window.get()))
        return -1;
    DialogWindow* shown = window.release();

    if (SendMessage(WM_INITDIALOG, 0, 0)) {
        for (QWidget* child : shown->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->focusPolicy() == Qt::StrongFocus && !child->isHidden()) {
                child->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    PlaceWindow(*dialog);
    // A modal dialog takes the keyboard when it opens, so that its focus control has the focus.
    shown->setWindowModality(Qt::ApplicationModal);
    shown->show();
    // Once shown, the window has its frame, which centring must take into account.
    PlaceWindow(*dialog);
    shown->activateWindow();
    const int result = shown->exec();
    delete shown;  // destroys the window; OnNcDestroy lets the application forget it
    return result;
}

void CDialog::EndDialog(int result)
{
    if (auto* window = qobject_cast<DialogWindow*>(GetSafeHwnd()))
        window->EndModal(result);
}
