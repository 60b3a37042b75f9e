#include "CWinApp.h"

#include "WindowMessages.h"

namespace {

CWinApp*& TheApp()
{
    static CWinApp* app = nullptr;
    return app;
}

}  // namespace

int CWinThread::Run()
{
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return ExitInstance();
}

CWinApp::CWinApp(const char* appName)
    : m_pszAppName(appName)
{
    TheApp() = this;
}

CWinApp::~CWinApp()
{
    if (TheApp() == this)
        TheApp() = nullptr;
}

const MessageMap* CWinApp::GetThisMessageMap()
{
    static constexpr MessageMapEntry entries[] = {
        OnCommandId<static_cast<int>(ID_HELP), &CWinApp::OnHelp>(),
    };
    static constexpr MessageMap map{&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

HICON CWinApp::LoadIcon(UINT id) const
{
    // The system shares the icon at the standard size and frees it with the program.
    if (id > 0xFFFFu)
        return nullptr;
    return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
}

CWinApp* AfxGetApp()
{
    return TheApp();
}

CWnd* AfxGetMainWnd()
{
    const CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}
