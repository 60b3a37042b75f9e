// CWinApp: the program's one application object, which the start-up drives.
#pragma once

#include "CCmdTarget.h"
#include "CString.h"

class CWnd;

/// The thread of the user interface: its main window and its start and end.
class CWinThread : public CCmdTarget {
public:
    /// The main window while its window exists; the layer clears it when the window is destroyed.
    CWnd* m_pMainWnd = nullptr;

    /// Sets the program up; FALSE ends it at once, without an event loop.
    virtual BOOL InitInstance() { return FALSE; }
    /// Runs the event loop until it is quit, then `ExitInstance`; gives the exit code.
    virtual int Run();
    /// Cleans up at the end; gives the program's exit code.
    virtual int ExitInstance() { return 0; }
};

/// The application object. Exactly one exists, at namespace scope; constructing it makes it the
/// one that `AfxGetApp` gives and `AfxWinMain` drives.
///
///     class CDemoApp : public CWinApp {
///     public:
///         BOOL InitInstance() override;  // run the main dialog, then return FALSE
///     };
///     CDemoApp theApp;
///     int main(int argc, char* argv[]) { return AfxWinMain(argc, argv); }
class CWinApp : public CWinThread {
public:
    /// Becomes the application object. A null `appName` lets the start-up name the application
    /// after the program.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    /// The icon group `id` among the resources at the desktop's standard size, shared; null when
    /// there is none.
    [[nodiscard]] HICON LoadIcon(UINT id) const;
    /// Asks for three-dimensional controls, which Qt's styles draw anyway; TRUE.
    BOOL Enable3dControls() { return TRUE; }
    /// The standard Help command's handler. The program brings no help content, so it shows nothing.
    void OnHelp() { }

    /// The application's name: the constructor's, else the program's file name.
    CString m_pszAppName;

    /// The application's table: `ID_HELP` to `OnHelp`.
    static const MessageMap* GetThisMessageMap();

protected:
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
};

/// The application object, or null before it is constructed and after it is destroyed.
[[nodiscard]] CWinApp* AfxGetApp();
/// The application's main window, or null.
[[nodiscard]] CWnd* AfxGetMainWnd();
