/*
 * Runs the Qt event loop for the application's thread and loads icons by resource number.
 */
#include "CWinApp.h"

#include "IconResources.h"

#include <QApplication>

int CWinThread::Run()
{
    if (QCoreApplication::instance())
        QCoreApplication::exec();
    return ExitInstance();
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return id <= 0xFFFFu ? AfxLoadIcon(static_cast<int>(id)) : nullptr;
}
