#include "DialogWindow.h"

#include "CMenu.h"
#include "MessageReceiver.h"
#include "WindowMessages.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>

DialogWindow::DialogWindow(MessageReceiver& owner, QWidget* parent, Qt::WindowFlags flags, bool withWindowMenu)
    : QDialog(parent, flags)
    , m_owner(&owner)
{
    if (!withWindowMenu)
        return;
    m_windowMenu = new QMenu(this);
    ResetWindowMenu();
    // Qt hides the menu before it reports the choice, so a command that opens a modal dialog (the
    // About box) runs with the menu closed, as the platform's does.
    connect(m_windowMenu, &QMenu::triggered, this,
        [this](QAction* item) { Deliver(WM_SYSCOMMAND, MenuItemCommand(item), 0); });
    const auto openAtClientArea = [this] { OpenWindowMenu(mapToGlobal(QPoint(0, 0))); };
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this), &QShortcut::activated, this, openAtClientArea);
    connect(new QShortcut(QKeySequence(Qt::Key_Menu), this), &QShortcut::activated, this, openAtClientArea);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this), &QShortcut::activated, this,
        [this] { Deliver(WM_SYSCOMMAND, SC_CLOSE, 0); });
}

LRESULT DialogWindow::Deliver(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_owner ? m_owner->ReceiveMessage(message, wParam, lParam) : 0;
}

void DialogWindow::ResetWindowMenu()
{
    if (!m_windowMenu)
        return;
    m_windowMenu->clear();
    CMenu(m_windowMenu).AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
}

void DialogWindow::OpenWindowMenu(const QPoint& globalPosition)
{
    if (m_windowMenu)
        m_windowMenu->popup(globalPosition);
}

void DialogWindow::EndModal(int result)
{
    // Qt closes the dialog on the way, and that close is no request of the user's.
    m_ending = true;
    QDialog::done(result);
    m_ending = false;
}

void DialogWindow::reject()
{
    Deliver(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(IDCANCEL), BN_CLICKED), 0);
}

void DialogWindow::paintEvent(QPaintEvent* event)
{
    m_painting = true;
    if (m_owner)
        Deliver(WM_PAINT, 0, 0);
    else
        QDialog::paintEvent(event);
    m_painting = false;
}

void DialogWindow::closeEvent(QCloseEvent* event)
{
    if (m_ending) {
        event->accept();
        return;
    }
    // The close box asks; the owner's map and default processing decide whether the dialog ends.
    event->ignore();
    Deliver(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_windowMenu) {
        event->ignore();
        return;
    }
    if (event->reason() == QContextMenuEvent::Mouse) {
        // Only the free area: not a control that the user works with.
        const QWidget* child = childAt(event->pos());
        if (child && child->focusPolicy() != Qt::NoFocus) {
            event->ignore();
            return;
        }
        OpenWindowMenu(event->globalPos());
    } else {
        OpenWindowMenu(mapToGlobal(QPoint(0, 0)));
    }
    event->accept();
}
