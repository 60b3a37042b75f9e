#include "CWinApp.h"

#include "IconResources.h"

#include <QApplication>

namespace {

CWinApp*& TheApp()
{
    static CWinApp* app = nullptr;
    return app;
}

}  // namespace

int CWinThread::Run()
{
    if (QCoreApplication::instance())
        QCoreApplication::exec();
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
    return id <= 0xFFFFu ? AfxLoadIcon(static_cast<int>(id)) : nullptr;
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
