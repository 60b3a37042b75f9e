#include "AfxWinMain.h"

#include "CWinApp.h"
#include "DisplayCheck.h"

#include <QApplication>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct StartupReport {
    std::string program;
    std::string_view advice;
    std::vector<std::string> heldBack;  // Qt's messages while the platform starts
    QtMessageHandler previous = nullptr;
};

StartupReport* g_report = nullptr;

void ReportNoDisplay(const std::string& program, std::string_view problem, std::string_view advice)
{
    std::fprintf(stderr, "%s: %.*s\n", program.c_str(), static_cast<int>(problem.size()), problem.data());
    if (!advice.empty())
        std::fprintf(stderr, "%.*s\n", static_cast<int>(advice.size()), advice.data());
}

// Qt ends the program with a fatal message when its platform cannot start, for instance when
// DISPLAY names a display that is not there. That becomes the plain report and exit code 1.
void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!g_report)
        return;
    if (type != QtFatalMsg) {
        g_report->heldBack.push_back(message.toStdString());
        (void)context;
        return;
    }
    const std::string reason = g_report->heldBack.empty() ? "the display cannot be opened" : g_report->heldBack.front();
    ReportNoDisplay(g_report->program, "no display: " + reason, g_report->advice);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int AfxWinMain(int argc, char* argv[], std::string_view noDisplayAdvice)
{
    char fallbackName[] = "program";
    char* programPath = argc > 0 && argv && argv[0] ? argv[0] : fallbackName;
    const std::string program = QFileInfo(QString::fromLocal8Bit(programPath)).fileName().toStdString();

    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fprintf(stderr, "%s: no application object\n", program.c_str());
        return 1;
    }
    if (const std::string problem = FindDisplayProblem(); !problem.empty()) {
        ReportNoDisplay(program, problem, noDisplayAdvice);
        return 1;
    }

    // Qt reads its own options (-platform, -style, ...) from the arguments; it gets none.
    int qtArgc = 1;
    char* qtArgv[] = {programPath, nullptr};
    StartupReport report{program, noDisplayAdvice, {}, nullptr};
    g_report = &report;
    report.previous = qInstallMessageHandler(&HoldStartupMessage);
    QApplication qtApp(qtArgc, qtArgv);
    qInstallMessageHandler(report.previous);
    g_report = nullptr;
    for (const std::string& message : report.heldBack)
        std::fprintf(stderr, "%s\n", message.c_str());

    // The program ends when InitInstance's dialog closes, not when its last window does.
    QApplication::setQuitOnLastWindowClosed(false);
    if (app->m_pszAppName.IsEmpty())
        app->m_pszAppName = CString(program);

    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
