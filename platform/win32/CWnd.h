// CWnd: a window as the message maps see it, over the platform's window handle.
#pragma once

#include "CCmdTarget.h"
#include "CRect.h"
#include "CString.h"
#include "WindowsTypes.h"

#include <memory>
#include <string_view>

class CMenu;

/// A window: its messages go through its message map, then to the default processing of its
/// window class. Controls and dialogs derive from it.
///
/// The object does not own its window. A window that the layer makes itself (a dialog) is
/// subclassed while it lives, so that everything the system sends it reaches `WindowProc`; when
/// it is destroyed, the object lets go of it (`GetSafeHwnd` is then null) and `OnNcDestroy` runs.
/// A control bound by `DDX_Control` is only wrapped: calls reach it, its messages stay its own.
class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    /// The window, or null while none is attached.
    [[nodiscard]] HWND GetSafeHwnd() const { return m_hWnd; }
    /// Makes the object stand for `window`; FALSE when it already stands for one or `window` is null.
    BOOL Attach(HWND window);
    /// Lets go of the window without destroying it; gives it back.
    HWND Detach();

    /// Sends `message` to the window now: for a subclassed window its message map, then the default
    /// processing; for a wrapped control the control's own.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    /// The message being handled, as `Default` passes it on; all zero outside a handler.
    [[nodiscard]] const MSG& GetCurrentMessage() const { return m_current; }
    /// The default processing of the message being handled, with its own parameters.
    LRESULT Default();

    /// The control with `id` among this window's controls, into `window` (null when none).
    void GetDlgItem(int id, HWND* window) const;
    /// This control's id within its dialog; 0 for a window that is no control.
    [[nodiscard]] int GetDlgCtrlID() const;

    /// The whole text (UTF-8): an edit field's contents, a button's or label's text, a caption.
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
    /// empty, with the window's own caption. `type` picks the buttons and the sign (`MB_*`).
    /// Gives the button that closed it, e.g. `IDOK`.
    int MessageBox(std::string_view text, std::string_view caption = {}, UINT type = MB_OK);
    /// Moves the window so that it is centred over its owner (or `alternateOwner`), or over the
    /// work area of its monitor when it has none.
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

    /// Sends the window's messages to `WindowProc` from now until it is destroyed or detached.
    BOOL SubclassWindow(HWND window);

private:
    static LRESULT CALLBACK SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Unsubclass();
    void ForgetWindow();

    HWND m_hWnd = nullptr;
    WNDPROC m_superProcedure = nullptr;  // the window class's own, while subclassed
    MSG m_current{};
    std::unique_ptr<CMenu> m_systemMenu;
};
