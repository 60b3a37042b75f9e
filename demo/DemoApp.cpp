#include "DemoApp.h"

#include "DemoDialog.h"

CDemoApp theApp;

CDemoApp::CDemoApp()
    : CWinApp(nullptr)
{ }

const MessageMap* CDemoApp::GetThisMessageMap()
{
    static constexpr MessageMapEntry entries[] = {
        OnCommandId<static_cast<int>(ID_HELP), &CWinApp::OnHelp>(),
    };
    static constexpr MessageMap map{&CWinApp::GetThisMessageMap, entries};
    return &map;
}

BOOL CDemoApp::InitInstance()
{
    Enable3dControls();

    CDemoDialog dlg;
    m_pMainWnd = &dlg;
    // Every way the dialog ends, and a dialog that cannot be made, ends the program alike.
    dlg.DoModal();
    return FALSE;
}
