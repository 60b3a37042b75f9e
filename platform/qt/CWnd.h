// CWnd: a window as the message maps see it, over the Qt widget that shows it.
#pragma once

#include "CCmdTarget.h"
#include "CRect.h"
#include "CString.h"
#include "MessageReceiver.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string_view>

class CMenu;

/// The message being handled: its window, number and parameters.
struct MSG {
    HWND hwnd = nullptr;  ///< the window it was sent to
    UINT message = 0;     ///< its number
    WPARAM wParam = 0;    ///< first parameter
    LPARAM lParam = 0;    ///< second parameter
};

inline constexpr UINT MB_OK = 0x0;                ///< a message box with "OK"
inline constexpr UINT MB_ICONHAND = 0x10;         ///< with the stop sign
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;  ///< with the warning sign
inline constexpr UINT MB_ICONINFORMATION = 0x40;  ///< with the information sign

/// A window: sends itself messages through its message map, falls back on the default
/// processing, and wraps the Qt widget (`HWND`) that shows it. Controls and dialogs derive from it.
///
/// The object does not own its widget: Qt's parents do. When the widget is destroyed, the object
/// lets go of it (`GetSafeHwnd` is then null) and `OnNcDestroy` runs.
class CWnd : public CCmdTarget, protected MessageReceiver {
public:
    CWnd();
    ~CWnd() override;

    /// The widget, or null while no window is attached.
    [[nodiscard]] HWND GetSafeHwnd() const { return m_hWnd.data(); }
    /// Makes the object stand for `window`; FALSE when it already stands for one or `window` is null.
    BOOL Attach(HWND window);
    /// Lets go of the window without destroying it; gives it back.
    HWND Detach();

    /// Delivers `message` to this window now: its message map, then the default processing.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    /// The message being handled, as `Default` passes it on; all zero outside a handler.
    [[nodiscard]] const MSG& GetCurrentMessage() const { return m_current; }
    /// The default processing of the message being handled, with its own parameters.
    LRESULT Default();

    /// The control with `id` among this window's controls, into `window` (null when none).
    void GetDlgItem(int id, HWND* window) const;
    /// This control's id within its dialog; 0 for a window that is no control.
    [[nodiscard]] int GetDlgCtrlID() const;

    /// The whole text: an edit field's contents, a button's or label's text, a window's caption.
    void GetWindowText(CString& text) const;
    /// Replaces the whole text.
    void SetWindowText(std::string_view text);

    /// The client area, from (0, 0) to its width and height.
    void GetClientRect(CRect* rect) const;
    /// Whether the window is minimised.
    [[nodiscard]] BOOL IsIconic() const;
    /// Whether the window is shown.
    [[nodiscard]] BOOL IsWindowVisible() const;
    /// Sets the big (`bigIcon` TRUE) or the small window icon; gives the previous one.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    /// The big or the small window icon; null when none was set.
    [[nodiscard]] HICON GetIcon(BOOL bigIcon) const;

    /// The window menu. With FALSE the window's current menu, which the caller may change; with
    /// TRUE the menu is put back to its default items and null is given. Null for a window
    /// without one (no `WS_SYSMENU`).
    CMenu* GetSystemMenu(BOOL revert);

    /// Shows `text` in a modal message box owned by this window, titled `caption` or, when that is
    /// empty, with the window's own caption. `type` picks the sign (`MB_ICON*`). Gives `IDOK`.
    int MessageBox(std::string_view text, std::string_view caption = {}, UINT type = MB_OK);
    /// Moves the window so that it is centred over its owner (or `alternateOwner`), or over the
    /// screen's work area when it has none.
    void CenterWindow(CWnd* alternateOwner = nullptr);

    /// The root table of windows, with no entries.
    static const MessageMap* GetThisMessageMap();

protected:
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
    /// Handles one message: `OnWndMsg`, and the default processing for what it does not take.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    /// Finds and runs the handler; FALSE when the message map has none.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    /// Routes a command: this window's map, then the application object's.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    /// The default processing of the window's class.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    /// The window has been destroyed; the application forgets it as its main window.
    virtual void OnNcDestroy();
    /// A message from the widget: `SendMessage`.
    LRESULT ReceiveMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ForgetWindow();

    QPointer<QWidget> m_hWnd;
    QMetaObject::Connection m_destroyedConnection;
    MSG m_current;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    std::unique_ptr<CMenu> m_systemMenu;
};
