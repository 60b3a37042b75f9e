// The start-up of the class-library layer: Qt made from the program name alone, InitInstance,
// no event loop after FALSE, the exit code from ExitInstance; and the demo without a display.
#include "AfxWinMain.h"
#include "CWinApp.h"
#include "NoDisplayAdvice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QStringList>
#include <QStyle>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The application object of this test program; each test says how it behaves.
class CProbeApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        arguments = QCoreApplication::arguments();
        platform = QGuiApplication::platformName();
        style = QApplication::style()->name();
        loopRan = false;
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                loopRan = true;
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
        return initResult;
    }
    int ExitInstance() override { return exitCode; }

    BOOL initResult = FALSE;
    int exitCode = 0;
    QStringList arguments;
    QString platform;
    QString style;
    bool loopRan = false;
};

CProbeApp theProbe;

int RunWithArguments(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return AfxWinMain(static_cast<int>(words.size()), argv.data());
}

TEST(Startup, CommandLineChangesNothing)
{
    theProbe.initResult = FALSE;
    theProbe.exitCode = 0;
    EXPECT_EQ(RunWithArguments({"/opt/probe/quorvel-probe", "-platform", "minimal", "-style", "windows", "--help",
                  "-reverse", "page.html"}),
        0);
    EXPECT_EQ(theProbe.arguments, QStringList{QStringLiteral("/opt/probe/quorvel-probe")});
    EXPECT_EQ(theProbe.platform, QStringLiteral("offscreen"));
    EXPECT_NE(theProbe.style.toLower(), QStringLiteral("windows"));
    EXPECT_EQ(theProbe.m_pszAppName, "quorvel-probe");
}

TEST(Startup, InitInstanceDecidesWhetherAnEventLoopRuns)
{
    struct Case {
        BOOL initResult;
        int exitCode;
        bool loopRuns;
    };
    const Case cases[] = {{FALSE, 0, false}, {FALSE, 7, false}, {TRUE, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "InitInstance " << c.initResult << ", ExitInstance " << c.exitCode);
        theProbe.initResult = c.initResult;
        theProbe.exitCode = c.exitCode;
        EXPECT_EQ(RunWithArguments({"quorvel-probe"}), c.exitCode);
        EXPECT_EQ(theProbe.loopRan, c.loopRuns);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);  // the Qt application ends with the start-up
    }
}

struct Outcome {
    int exitStatus = -1;
    bool signalled = false;
    std::string errors;
};

// Runs quorvel-demo with `environment` in front of its command, in a shell of its own.
Outcome RunDemo(const std::string& environment)
{
    std::string errors = (std::filesystem::temp_directory_path() / "quorvel-startup-test-XXXXXX").string();
    const int fd = mkstemp(errors.data());
    EXPECT_GE(fd, 0) << errors;
    close(fd);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " '"
        + QUORVEL_DEMO_PROGRAM + "' </dev/null >/dev/null 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    Outcome outcome;
    if (WIFEXITED(status))
        outcome.exitStatus = WEXITSTATUS(status);
    outcome.signalled = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) >= 128);
    std::ifstream in(errors);
    outcome.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(errors);
    return outcome;
}

TEST(Startup, DemoWithoutDisplaySaysSoAndFails)
{
    struct Case {
        const char* situation;
        const char* environment;
    };
    const Case cases[] = {
        {"no display at all", ""},
        {"X11 asked for, none there", "QT_QPA_PLATFORM=xcb"},
        {"a display that does not answer", "DISPLAY=:93"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        const Outcome outcome = RunDemo(c.environment);
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_FALSE(outcome.signalled);
        EXPECT_EQ(outcome.errors.rfind("quorvel-demo: no display", 0), 0u) << outcome.errors;
        // The commands name the program as it was started, so that they run as shown.
        const std::string program = QUORVEL_DEMO_PROGRAM;
        for (const std::string& advice : {"xvfb-run " + program, "QT_QPA_PLATFORM=offscreen " + program,
                 std::string("cli/quorvel-page --output TestTableFile.html")})
            EXPECT_NE(outcome.errors.find(advice), std::string::npos) << advice;
    }
}

// A folder of its own, removed with the object: the PATH of one run of the demo.
class ProgramFolder {
public:
    ProgramFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-startup-path-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        m_path = pattern;
    }
    ~ProgramFolder() { std::filesystem::remove_all(m_path); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    void Add(const std::string& name, std::filesystem::perms permissions) const
    {
        std::ofstream(m_path / name) << "#!/bin/sh\nexit 0\n";
        std::filesystem::permissions(m_path / name, permissions);
    }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// Whether the advice says how to get xvfb-run depends on whether the shell would find it.
TEST(Startup, AdviceSaysHowToGetXvfbRunWhenItIsMissing)
{
    using std::filesystem::perms;
    struct Case {
        const char* situation;
        const char* program;  // the file put in the PATH folder, or none
        perms permissions;
        bool installed;
    };
    const Case cases[] = {
        {"xvfb-run installed", "xvfb-run", perms::owner_all, true},
        {"no xvfb-run", nullptr, perms::none, false},
        {"xvfb-run not executable", "xvfb-run", perms::owner_read | perms::owner_write, false},
        {"another program only", "xvfb", perms::owner_all, false},
    };
    const std::string install = std::string("(xvfb-run is not installed; to get it: ") + (geteuid() == 0 ? "" : "sudo ")
        + "apt-get install xvfb)\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        const ProgramFolder folder;
        if (c.program != nullptr)
            folder.Add(c.program, c.permissions);
        const Outcome outcome = RunDemo("PATH='" + folder.Path() + "'");
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_EQ(outcome.errors.find(install) == std::string::npos, c.installed) << outcome.errors;
        EXPECT_NE(outcome.errors.find("xvfb-run " + std::string(QUORVEL_DEMO_PROGRAM) + "\n"), std::string::npos);
    }
}

// The advice's commands, for the ways the demo is started.
TEST(Startup, AdviceNamesTheProgramsAsStarted)
{
    struct Case {
        const char* program;
        const char* demo;
        const char* pageTool;
    };
    const Case cases[] = {
        {"quorvel-demo", "xvfb-run quorvel-demo\n", "window: quorvel-page --output"},
        {"build/release/demo/quorvel-demo", "xvfb-run build/release/demo/quorvel-demo\n",
            "window: build/release/cli/quorvel-page --output"},
        {"demo/quorvel-demo", "xvfb-run demo/quorvel-demo\n", "window: cli/quorvel-page --output"},
        {"/usr/bin/quorvel-demo", "xvfb-run /usr/bin/quorvel-demo\n", "window: /usr/bin/quorvel-page --output"},
        {"/opt/my apps/quorvel-demo", "xvfb-run '/opt/my apps/quorvel-demo'\n",
            "window: '/opt/my apps/quorvel-page' --output"},
        {"/tmp/it's/quorvel-demo", "xvfb-run '/tmp/it'\\''s/quorvel-demo'\n", "window: '/tmp/it'\\''s/quorvel-page'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string advice = NoDisplayAdvice(c.program);
        EXPECT_NE(advice.find(c.demo), std::string::npos) << advice;
        EXPECT_NE(advice.find(c.pageTool), std::string::npos) << advice;
        EXPECT_EQ(advice.find("not installed"), std::string::npos) << advice;
    }
}

// Without xvfb-run, the line that needs it is followed by the command that installs it.
TEST(Startup, AdviceGivesTheCommandThatInstallsXvfbRun)
{
    struct Case {
        const char* install;
        const char* expected;
    };
    const Case cases[] = {
        {"sudo apt-get install xvfb",
            "  run it on a virtual display:    xvfb-run quorvel-demo\n"
            "    (xvfb-run is not installed; to get it: sudo apt-get install xvfb)\n"
            "  run it with no display at all:  QT_QPA_PLATFORM=offscreen quorvel-demo"},
        {"apt-get install xvfb",
            "xvfb-run quorvel-demo\n    (xvfb-run is not installed; to get it: apt-get install xvfb)\n  run it with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.install);
        const std::string advice = NoDisplayAdvice("quorvel-demo", c.install);
        EXPECT_NE(advice.find(c.expected), std::string::npos) << advice;
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
