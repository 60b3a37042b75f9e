/*
 * Pumps the thread's messages until GetMessageW gives 0 (WM_QUIT) or -1 (failure), then returns
 * ExitInstance's code.
 */
#include "CWinApp.h"

#include "IconResources.h"
#include "WindowMessages.h"

int CWinThread::Run()
{
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return ExitInstance();
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return AfxLoadIcon(id);
}
