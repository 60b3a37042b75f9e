// DialogWindow: the Qt dialog that shows a CDialog and turns what happens to it into messages.
#pragma once

#include "WindowsTypes.h"

#include <QDialog>
#include <QPointer>

class MessageReceiver;
class QMenu;

/// The widget behind a dialog made from a template. It delivers to its owner (the `CWnd`), as messages,
/// what Qt tells it: painting (`WM_PAINT`), the close box (`WM_SYSCOMMAND` `SC_CLOSE`), Escape
/// (`WM_COMMAND` `IDCANCEL`), button clicks (`WM_COMMAND`), and the items of its window menu
/// (`WM_SYSCOMMAND`).
///
/// The window menu stands in for the window manager's one, which Qt cannot reach. It opens on a
/// right-click on the dialog's free area, on Shift+F10 and on the Menu key, and holds the
/// window's own commands: "&Close" (Alt+F4), when the template has `WS_SYSMENU`.
class DialogWindow : public QDialog {
    Q_OBJECT

public:
    /// A dialog window for `owner`, owned by `parent` (or a top-level window without one).
    /// `withWindowMenu`: the template has `WS_SYSMENU`.
    DialogWindow(MessageReceiver& owner, QWidget* parent, Qt::WindowFlags flags, bool withWindowMenu);

    /// What receives the messages; null once it let go.
    [[nodiscard]] MessageReceiver* Owner() const { return m_owner; }
    /// Stops delivering messages, for an owner that goes away before its window.
    void DetachOwner() { m_owner = nullptr; }
    /// Delivers a message to the owner now; 0 without one.
    LRESULT Deliver(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    /// The window menu, or null for a window without one.
    [[nodiscard]] QMenu* WindowMenu() const { return m_windowMenu; }
    /// Puts the window menu back to its default items.
    void ResetWindowMenu();
    /// Opens the window menu at `globalPosition`, without waiting for the choice.
    void OpenWindowMenu(const QPoint& globalPosition);

    /// True while Qt paints the window, when a painter may draw on it.
    [[nodiscard]] bool IsPainting() const { return m_painting; }
    /// Ends the modal loop with `result`, as `EndDialog` does.
    void EndModal(int result);

    /// Escape and Qt's own cancel: the command `IDCANCEL`, which the owner's map decides about.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MessageReceiver* m_owner;
    QMenu* m_windowMenu = nullptr;
    bool m_painting = false;
    bool m_ending = false;
};
