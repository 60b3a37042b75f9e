/*
 * Ties an object to a window by replacing the window's procedure and storing the object's address
 * in a window property. A message then runs from SubclassProcedure through WindowProc to OnWndMsg,
 * and what no handler takes goes on to the replaced procedure. Attach alone only records the
 * handle, so the window's messages do not reach the object. The tie ends in Detach, in the
 * destructor or at WM_NCDESTROY.
 */
#include "CWnd.h"

#include "CMenu.h"
#include "CWinApp.h"
#include "IconResources.h"
#include "UiText.h"

#include <algorithm>
#include <utility>

namespace {

// The window property that leads the subclass procedure from a window to its object.
constexpr const wchar_t* kObjectProperty = L"Quorvel.CWnd";

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The window may outlive the object, so its old procedure goes back before the stored address
    // becomes stale.
    Unsubclass();
}

BOOL CWnd::Attach(HWND window)
{
    // An object stands for one window at a time: a second Attach fails until the handle is
    // cleared.
    if (!window || m_hWnd)
        return FALSE;
    m_hWnd = window;
    return TRUE;
}

HWND CWnd::Detach()
{
    // Unsubclass needs the handle, so it runs before the handle is given up.
    Unsubclass();
    m_systemMenu.reset();
    return std::exchange(m_hWnd, nullptr);
}

BOOL CWnd::SubclassWindow(HWND window)
{
    if (!Attach(window))
        return FALSE;
    // The property must be set before the procedure is swapped, because SubclassProcedure finds
    // the object only through it. If this fails, only the handle has to be undone.
    if (!SetPropW(window, kObjectProperty, this)) {
        m_hWnd = nullptr;
        return FALSE;
    }
    m_superProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProcedure)));
    return TRUE;
}

void CWnd::Unsubclass()
{
    // An object that was only attached has no saved procedure, so its window is left untouched; a
    // repeated call does nothing either.
    if (!m_hWnd || !m_superProcedure)
        return;
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProcedure));
    RemovePropW(m_hWnd, kObjectProperty);
    m_superProcedure = nullptr;
}

LRESULT CALLBACK CWnd::SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* object = static_cast<CWnd*>(GetPropW(window, kObjectProperty));
    if (!object)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The last message: the class's own processing, then the object lets go of the window.
        const LRESULT result = CallWindowProcW(object->m_superProcedure, window, message, wParam, lParam);
        object->Unsubclass();
        object->ForgetWindow();
        return result;
    }
    return object->WindowProc(message, wParam, lParam);
}

void CWnd::ForgetWindow()
{
    m_hWnd = nullptr;
    m_systemMenu.reset();
    // The handle is already null here, so OnNcDestroy sees an object without a window.
    OnNcDestroy();
}

void CWnd::OnNcDestroy()
{
    // CDialog looks for its owner through m_pMainWnd, so the pointer must not outlast the main
    // window.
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
    // Without a window the message still reaches the object's own handlers; an unhandled one then
    // gives 0 from DefWindowProc.
    if (!m_hWnd)
        return WindowProc(message, wParam, lParam);
    return SendMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Default() passes on whatever m_current holds. A handler can cause another message before it
    // returns, so the outer message is saved here and put back afterwards.
    const MSG outer = std::exchange(m_current, MSG{m_hWnd, message, wParam, lParam, 0, {}});
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    m_current = outer;
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The replaced procedure has priority, so a subclassed control keeps its built-in behaviour.
    if (m_superProcedure)
        return CallWindowProcW(m_superProcedure, m_hWnd, message, wParam, lParam);
    if (!m_hWnd)
        return 0;
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

void CWnd::GetDlgItem(int id, HWND* window) const
{
    *window = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    return m_hWnd ? ::GetDlgCtrlID(m_hWnd) : 0;
}

void CWnd::GetWindowText(CString& text) const
{
    if (!m_hWnd) {
        text = CString();
        return;
    }
    // The extra character is for the terminating zero; the text is then cut to the length really
    // copied, which can be smaller than announced.
    std::wstring wide(static_cast<std::size_t>(GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
    const int length = GetWindowTextW(m_hWnd, wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(std::max(length, 0)));
    text = CString(NarrowText(wide));
}

void CWnd::SetWindowText(std::string_view text)
{
    if (m_hWnd)
        SetWindowTextW(m_hWnd, UiText(text).c_str());
}

void CWnd::GetClientRect(CRect* rect) const
{
    RECT client{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    *rect = CRect{client.left, client.top, client.right, client.bottom};
}

BOOL CWnd::IsIconic() const
{
    return m_hWnd && ::IsIconic(m_hWnd) ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_hWnd && ::IsWindowVisible(m_hWnd) ? TRUE : FALSE;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    // The small icon (title bar, taskbar) is the image drawn for its size, not the big one shrunk.
    if (!bigIcon)
        icon = SmallIconOf(icon);
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, static_cast<WPARAM>(bigIcon ? ICON_BIG : ICON_SMALL), reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    if (!m_hWnd)
        return nullptr;
    return reinterpret_cast<HICON>(
        SendMessageW(m_hWnd, WM_GETICON, static_cast<WPARAM>(bigIcon ? ICON_BIG : ICON_SMALL), 0));
}

CMenu* CWnd::GetSystemMenu(BOOL revert)
{
    if (!m_hWnd || (GetWindowLongW(m_hWnd, GWL_STYLE) & WS_SYSMENU) == 0)
        return nullptr;
    if (revert) {
        // Reverting destroys the window's current menu copy, so its wrapper goes too, and pointers
        // returned earlier become invalid.
        m_systemMenu.reset();
        ::GetSystemMenu(m_hWnd, TRUE);
        return nullptr;
    }
    HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
    if (!menu)
        return nullptr;
    // The wrapper is kept while the handle stays the same, so repeated calls return the same
    // pointer, which this object owns.
    if (!m_systemMenu || m_systemMenu->GetSafeHmenu() != menu)
        m_systemMenu = std::make_unique<CMenu>(menu);
    return m_systemMenu.get();
}

int CWnd::MessageBox(std::string_view text, std::string_view caption, UINT type)
{
    CString title(caption);
    // An empty caption is replaced by the window's own title.
    if (title.IsEmpty())
        GetWindowText(title);
    return MessageBoxW(m_hWnd, UiText(text).c_str(), UiText(title.View()).c_str(), type);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (!m_hWnd)
        return;
    HWND owner = alternateOwner && alternateOwner->m_hWnd ? alternateOwner->m_hWnd : GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT area = monitor.rcWork;
    // A hidden or minimised owner gives no useful place, so the work area of its monitor is used
    // instead.
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
        GetWindowRect(owner, &area);
    RECT frame{};
    GetWindowRect(m_hWnd, &frame);
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    // Centred, but kept on the work area, so that the title bar can always be reached.
    const LONG x = std::clamp(area.left + (area.right - area.left - width) / 2, monitor.rcWork.left,
        std::max(monitor.rcWork.left, monitor.rcWork.right - width));
    // For a work area from 0 to 1040, an owner from 900 to 1000 and a height of 300, centring
    // gives 800 and the clamp lowers it to 740. The inner max keeps the bounds in order when the
    // window is taller than the work area, which then puts it at the top.
    const LONG y = std::clamp(area.top + (area.bottom - area.top - height) / 2, monitor.rcWork.top,
        std::max(monitor.rcWork.top, monitor.rcWork.bottom - height));
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
