// CDemoApp: the demo's application object.
#pragma once

#include "CWinApp.h"

/// The application object: `InitInstance` runs the main dialog and then lets the program end.
class CDemoApp : public CWinApp {
public:
    /// The application, named by the start-up after the program.
    CDemoApp();

    /// Runs the main dialog until it closes; FALSE, so that the program then ends.
    BOOL InitInstance() override;

    /// The application's table: `ID_HELP` to `CWinApp::OnHelp`.
    static const MessageMap* GetThisMessageMap();

protected:
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
};

/// The one application object.
extern CDemoApp theApp;
