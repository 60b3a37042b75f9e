// The one application object and its command map; each backend runs the message loop and loads
// the icons itself.
#include "CWinApp.h"

namespace {

CWinApp*& TheApp()
{
    static CWinApp* app = nullptr;
    return app;
}

}  // namespace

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

CWinApp* AfxGetApp()
{
    return TheApp();
}

CWnd* AfxGetMainWnd()
{
    const CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}
