// The Win32 dialog layer's classes over real windows, controls and menus: texts in UTF-8 both
// ways, the check box, the window menu's calls, strings that are missing, and the message maps
// reached through a subclassed window.
#include "CButton.h"
#include "CMenu.h"
#include "CWnd.h"
#include "WindowMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A control of class `windowClass`, hidden, without a parent; destroyed with the object.
class Control {
public:
    Control(const wchar_t* windowClass, DWORD style)
        : m_window(CreateWindowExW(
            0, windowClass, L"", style, 0, 0, 100, 20, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr))
    { }
    ~Control()
    {
        if (m_window)
            DestroyWindow(m_window);
    }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    [[nodiscard]] HWND Get() const { return m_window; }

private:
    HWND m_window;
};

TEST(Win32Window, TextsGoInAndOutAsUtf8)
{
    const char* const cases[]
        = {"", "5", "Zoë Überblick", "C:\\Users\\Zoë\\Überblick.html", "日本語", "\xF0\x9F\x98\x80"};
    Control field(L"EDIT", ES_AUTOHSCROLL);
    ASSERT_NE(field.Get(), nullptr);
    CWnd window;
    ASSERT_TRUE(window.Attach(field.Get()));
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        window.SetWindowText(text);
        CString read;
        window.GetWindowText(read);
        EXPECT_EQ(read, text);
    }
    window.Detach();
}

TEST(Win32Button, TicksAndClearsACheckBox)
{
    Control box(L"BUTTON", BS_AUTOCHECKBOX);
    Control push(L"BUTTON", BS_PUSHBUTTON);
    CButton check;
    CButton button;
    ASSERT_TRUE(check.Attach(box.Get()));
    ASSERT_TRUE(button.Attach(push.Get()));
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    check.SetCheck(BST_UNCHECKED);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(button.GetCheck(), BST_UNCHECKED);
    check.Detach();
    button.Detach();
}

TEST(Win32Menu, AppendsTheSeparatorAndTheAboutItem)
{
    HMENU handle = CreatePopupMenu();
    ASSERT_NE(handle, nullptr);
    CMenu menu;
    ASSERT_TRUE(menu.Attach(handle));
    EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, 16, "&Über Quorvel..."));
    EXPECT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuItemID(0), 0u);
    EXPECT_EQ(menu.GetMenuItemID(1), 16u);
    EXPECT_EQ(menu.GetMenuString(16, MF_BYCOMMAND), "&Über Quorvel...");
    EXPECT_EQ(menu.GetMenuString(1, MF_BYPOSITION), "&Über Quorvel...");
    EXPECT_NE(menu.GetMenuState(0, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(menu.GetMenuString(99, MF_BYCOMMAND), "");
    EXPECT_EQ(menu.GetMenuState(99, MF_BYCOMMAND), static_cast<UINT>(-1));
    DestroyMenu(handle);
}

TEST(Win32Strings, AMissingStringIsEmpty)
{
    CString text("left over");
    EXPECT_EQ(text.LoadString(9999), 0);
    EXPECT_EQ(text, "");
}

// A window whose map takes one message and one command, and leaves the rest to the default.
class MappedWindow : public CWnd {
public:
    static constexpr UINT kAsk = WM_APP + 1;
    static constexpr int kCommand = 4000;

    BOOL Subclass(HWND window) { return SubclassWindow(window); }
    int commands = 0;

    static const MessageMap* GetThisMessageMap()
    {
        static constexpr MessageMapEntry entries[] = {
            OnMessage<kAsk, &MappedWindow::OnAsk>(),
            OnCommandId<kCommand, &MappedWindow::OnCommandItem>(),
        };
        static constexpr MessageMap map{&CWnd::GetThisMessageMap, entries};
        return &map;
    }

protected:
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

private:
    LRESULT OnAsk(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) * 2; }
    void OnCommandItem() { ++commands; }
};

TEST(Win32MessageMap, ReachesTheHandlersThroughTheSubclassedWindow)
{
    HWND window = CreateWindowExW(
        0, L"STATIC", L"before", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    MappedWindow mapped;
    ASSERT_TRUE(mapped.Subclass(window));
    // Sent from outside, through the system: the map's handler gives the result.
    EXPECT_EQ(SendMessageW(window, MappedWindow::kAsk, 21, 0), 42);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(MappedWindow::kCommand, BN_CLICKED), 0);
    EXPECT_EQ(mapped.commands, 1);
    // What the map does not take is the window class's own.
    mapped.SetWindowText("after");
    wchar_t text[16] = {};
    GetWindowTextW(window, text, 16);
    EXPECT_EQ(std::wstring(text), L"after");
    DestroyWindow(window);
    EXPECT_EQ(mapped.GetSafeHwnd(), nullptr) << "the object lets go of a destroyed window";
}

}  // namespace
