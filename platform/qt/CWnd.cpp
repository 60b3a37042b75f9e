/*
 * Puts a message-driven window object over a Qt widget that it does not own. Messages from the
 * widget and from the program meet in SendMessage and go on to WindowProc, which tries the message
 * map and then DefWindowProc; SetIcon too works by sending WM_SETICON. Attach ties the object to
 * the widget's destroyed signal, and Detach, ForgetWindow and the destructor cut that tie.
 */
#include "CWnd.h"

#include "CMenu.h"
#include "CWinApp.h"
#include "DialogBuilder.h"
#include "DialogWindow.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>

#include <utility>

namespace {

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The signal's handler captures this, so it must be cut before the object goes. The widget may
    // live on: a dialog that still names this object as its owner is detached, or it would deliver
    // its next message to a dead object. A dialog with another owner is left alone.
    QObject::disconnect(m_destroyedConnection);
    if (auto* dialog = qobject_cast<DialogWindow*>(m_hWnd.data());
        dialog && dialog->Owner() == static_cast<MessageReceiver*>(this))
        dialog->DetachOwner();
}

BOOL CWnd::Attach(HWND window)
{
    // An object stands for one window at a time, so a second Attach needs a Detach first.
    if (!window || m_hWnd)
        return FALSE;
    m_hWnd = window;
    m_destroyedConnection = QObject::connect(window, &QObject::destroyed, [this] { ForgetWindow(); });
    return TRUE;
}

HWND CWnd::Detach()
{
    QObject::disconnect(m_destroyedConnection);
    // The wrapper belongs to the window being given up, so a pointer obtained from GetSystemMenu
    // ends here.
    m_systemMenu.reset();
    return std::exchange(m_hWnd, nullptr).data();
}

void CWnd::ForgetWindow()
{
    QObject::disconnect(m_destroyedConnection);
    // The state is cleared before OnNcDestroy, so that an override already finds the object
    // without window, menu and icons.
    m_hWnd = nullptr;
    m_systemMenu.reset();
    m_bigIcon = m_smallIcon = nullptr;
    OnNcDestroy();
}

void CWnd::OnNcDestroy()
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

const MessageMap* CWnd::GetThisMessageMap()
{
    static constexpr MessageMap map{&CCmdTarget::GetThisMessageMap, {}};
    return &map;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::ReceiveMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages nest, so the outer one is kept on the stack and put back afterwards. When SC_CLOSE
    // in a WM_SYSCOMMAND sends WM_CLOSE, m_current names WM_CLOSE during that call and
    // WM_SYSCOMMAND again after it.
    const MSG outer = std::exchange(m_current, MSG{m_hWnd.data(), message, wParam, lParam});
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    m_current = outer;
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* window = m_hWnd.data();
    switch (message) {
    case WM_SYSCOMMAND:
        // The low four bits take no part in the choice: 0xF063 is matched as 0xF060.
        switch (static_cast<UINT>(wParam) & 0xFFF0u) {
        case SC_CLOSE:
            // Sent as a message rather than hiding the window here, so that a WM_CLOSE handler in
            // a derived class's map gets its say.
            return SendMessage(WM_CLOSE, 0, 0);
        case SC_MINIMIZE:
            if (window)
                window->showMinimized();
            return 0;
        case SC_RESTORE:
            if (window)
                window->showNormal();
            return 0;
        default:
            return 0;
        }
    case WM_CLOSE:
        // Closing by default only hides the widget; it stays attached and can be shown again.
        if (window)
            window->hide();
        return 0;
    case WM_SETICON: {
        const HICON icon = reinterpret_cast<HICON>(lParam);
        // The slots hold pointers, not copies. An icon must therefore outlive its stay in a slot,
        // because setting the other size later may read it again. A wParam other than ICON_BIG
        // means the small icon.
        HICON& slot = wParam == static_cast<WPARAM>(ICON_BIG) ? m_bigIcon : m_smallIcon;
        const HICON previous = std::exchange(slot, icon);
        if (window) {
            // Qt has one window icon with all sizes in it: the big one, or the small one alone.
            const HICON shown = m_bigIcon ? m_bigIcon : m_smallIcon;
            window->setWindowIcon(shown ? *shown : QIcon());
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_ICONERASEBKGND:
        if (auto* painter = reinterpret_cast<QPainter*>(wParam); painter && window) {
            painter->fillRect(window->rect(), window->palette().window());
            return TRUE;
        }
        return FALSE;
    case WM_INITDIALOG:
        return TRUE;
    default:
        return 0;
    }
}

void CWnd::GetDlgItem(int id, HWND* window) const
{
    *window = nullptr;
    if (!m_hWnd)
        return;
    const auto children = m_hWnd->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // A widget without the property gives an invalid value, which toInt would turn into 0; the
        // isValid test keeps such a child from matching id 0. If two children share an id, the
        // first in Qt's child order is taken.
        const QVariant value = child->property(kControlIdProperty);
        if (value.isValid() && value.toInt() == id) {
            *window = child;
            return;
        }
    }
}

int CWnd::GetDlgCtrlID() const
{
    const QVariant value = m_hWnd ? m_hWnd->property(kControlIdProperty) : QVariant();
    return value.isValid() ? value.toInt() : 0;
}

void CWnd::GetWindowText(CString& text) const
{
    QString value;
    if (const QWidget* window = m_hWnd.data(); !window)
        value.clear();
    else if (const auto* field = qobject_cast<const QLineEdit*>(window))
        value = field->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(window))
        value = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(window))
        value = label->text();
    else if (const auto* box = qobject_cast<const QGroupBox*>(window))
        value = box->title();
    else
        value = window->windowTitle();
    // toStdString gives UTF-8, the encoding that ToQString reads in SetWindowText.
    text = CString(value.toStdString());
}

void CWnd::SetWindowText(std::string_view text)
{
    QWidget* window = m_hWnd.data();
    const QString value = ToQString(text);
    if (!window)
        return;
    if (auto* field = qobject_cast<QLineEdit*>(window))
        field->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(window))
        button->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(window))
        label->setText(value);
    else if (auto* box = qobject_cast<QGroupBox*>(window))
        box->setTitle(value);
    else
        window->setWindowTitle(value);
}

void CWnd::GetClientRect(CRect* rect) const
{
    // QWidget::size leaves out the window frame, which makes it the client area.
    const QSize size = m_hWnd ? m_hWnd->size() : QSize();
    *rect = CRect{0, 0, size.width(), size.height()};
}

BOOL CWnd::IsIconic() const
{
    return m_hWnd && m_hWnd->isMinimized() ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_hWnd && m_hWnd->isVisible() ? TRUE : FALSE;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, static_cast<WPARAM>(bigIcon ? ICON_BIG : ICON_SMALL), reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    return bigIcon ? m_bigIcon : m_smallIcon;
}

CMenu* CWnd::GetSystemMenu(BOOL revert)
{
    auto* dialog = qobject_cast<DialogWindow*>(m_hWnd.data());
    if (!dialog || !dialog->WindowMenu())
        return nullptr;
    // The reset refills the same QMenu, so a wrapper handed out earlier still stands for the right
    // menu.
    if (revert) {
        dialog->ResetWindowMenu();
        return nullptr;
    }
    // Made on first use and kept: the caller gets the same pointer each time and must not delete
    // it.
    if (!m_systemMenu)
        m_systemMenu = std::make_unique<CMenu>(dialog->WindowMenu());
    return m_systemMenu.get();
}

int CWnd::MessageBox(std::string_view text, std::string_view caption, UINT type)
{
    QWidget* owner = m_hWnd.data();
    const QString title = caption.empty() && owner ? owner->windowTitle() : ToQString(caption);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Only bits 4 to 7 pick the sign, so 0x31 gives 0x30, the warning. The lower bits are ignored,
    // and the box has just an OK button.
    switch (type & 0xF0u) {
    case MB_ICONHAND:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONEXCLAMATION:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox box(icon, title, ToQString(text), QMessageBox::Ok, owner);
    // This runs a nested event loop, so other messages for this window may be handled before it
    // returns.
    box.exec();
    return IDOK;
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    QWidget* window = m_hWnd.data();
    if (!window)
        return;
    const QWidget* owner
        = alternateOwner && alternateOwner->GetSafeHwnd() ? alternateOwner->GetSafeHwnd() : window->parentWidget();
    QRect area;
    if (owner && owner->isVisible()) {
        // The top-level window around the owner counts, so passing a control centres over its
        // whole dialog.
        area = owner->window()->frameGeometry();
    } else {
        // A hidden owner still decides which screen is used.
        const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry() : QRect();
    }
    // Both the size and the move refer to the window with its frame. In an area of 1000 by 800 at
    // (0, 0), the centre is (499, 399), and a frame of 300 by 200 goes to (350, 300).
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}
