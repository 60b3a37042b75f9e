// A test helper for the Windows GUI tests: prints what a top-level window holds, as the system
// sees it, so that a script driving the program with real keys can check texts it cannot read.
//
//     window-reader.exe "About Quorvel"
//     window|About Quorvel|0|0,0,...
//     Static|-1|Quorvel Version 1.0|...
//
// One line per control: class, id, text and screen rectangle, in UTF-8. Exit status 1 when no
// visible window has the title.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring TextOf(HWND window)
{
    // WM_GETTEXT, which other processes' controls answer too.
    wchar_t buffer[4096] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, nullptr);
    return buffer;
}

void Print(const char* kind, HWND window)
{
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    RECT rect{};
    GetWindowRect(window, &rect);
    std::printf("%s|%s|%d|%s|%ld,%ld,%ld,%ld|%s\n", kind, Utf8(className).c_str(), GetDlgCtrlID(window),
        Utf8(TextOf(window)).c_str(), rect.left, rect.top, rect.right, rect.bottom,
        IsWindowVisible(window) ? "visible" : "hidden");
}

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    Print("control", child);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window-reader TITLE\n");
        return 2;
    }
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, nullptr, argv[1])) != nullptr) {
        if (IsWindowVisible(window))
            break;
    }
    if (!window)
        return 1;
    Print("window", window);
    EnumChildWindows(window, &PrintChild, 0);
    return 0;
}
