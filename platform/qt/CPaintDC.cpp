/*
 * Picks the painter for one WM_PAINT and draws icons through it; without a painter, DrawIcon
 * returns FALSE and draws nothing.
 */
#include "CPaintDC.h"

#include "CWnd.h"
#include "DialogWindow.h"
#include "SystemMetrics.h"
#include "WindowMessages.h"

#include <QIcon>

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (!m_hDC || !icon)
        return FALSE;
    const QSize size(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    m_hDC->drawPixmap(QPoint(x, y), icon->pixmap(size));
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* window)
{
    if (!window)
        return;
    const MSG& message = window->GetCurrentMessage();
    // A painter passed in wParam belongs to the sender, so it is used as it is and m_ownPainter
    // stays empty.
    if (message.message == WM_PAINT && message.wParam) {
        m_hDC = reinterpret_cast<QPainter*>(message.wParam);
        return;
    }
    if (auto* dialog = qobject_cast<DialogWindow*>(window->GetSafeHwnd()); dialog && dialog->IsPainting()) {
        m_ownPainter.emplace(dialog);
        m_hDC = &*m_ownPainter;
    }
}

CPaintDC::~CPaintDC() = default;
