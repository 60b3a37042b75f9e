/*
 * Runs the start-up sequence around an application object that must already exist on entry. The
 * name is settled before InitInstance, so code there can already rely on it.
 */
#include "AfxWinMain.h"

#include "CWinApp.h"
#include "UiText.h"

#include <commctrl.h>

#include <string>

namespace {

// The program's file name without its folder and extension, e.g. "quorvel-demo".
CString ProgramName()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A path that was cut short returns the full buffer size, so only a smaller length proves
        // it complete; otherwise the buffer doubles, from 260 to 520, and the call repeats.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // A dot at index 0 is kept, so ".demo" stays whole while "quorvel-demo.exe" becomes
    // "quorvel-demo".
    if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0)
        name.resize(dot);
    return CString(NarrowText(name));
}

}  // namespace

int AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    if (app->m_pszAppName.IsEmpty())
        app->m_pszAppName = ProgramName();
    // The controls of version 6 that the manifest asks for, with their visual styles.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
