#include "CWinApp.h"

#include "IconResources.h"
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
    return AfxLoadIcon(id);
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
