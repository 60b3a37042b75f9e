// The start-up of the class-library layer: Qt made from the program name alone, InitInstance,
// no event loop after FALSE, the exit code from ExitInstance; and the demo without a display.
#include "AfxWinMain.h"
#include "CWinApp.h"
#include "ChildProcess.h"
#include "NoDisplayAdvice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QStringList>
#include <QStyle>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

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

// An X display that surely refuses: a TCP port of the X range that this process holds bound but
// does not listen on, so that no X server, of this machine's other users either, can answer there.
class RefusingDisplay {
public:
    RefusingDisplay()
    {
        for (int number = 100; number < 1000 && m_socket < 0; ++number) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                m_socket = fd;
                m_name = "127.0.0.1:" + std::to_string(number);
            } else {
                close(fd);
            }
        }
    }
    ~RefusingDisplay()
    {
        if (m_socket >= 0)
            close(m_socket);
    }
    RefusingDisplay(const RefusingDisplay&) = delete;
    RefusingDisplay& operator=(const RefusingDisplay&) = delete;

    /// The value for DISPLAY; empty when no port could be held.
    [[nodiscard]] const std::string& Name() const { return m_name; }

private:
    int m_socket = -1;
    std::string m_name;
};

// Runs quorvel-demo with the environment of the test less every variable that names a display or
// a Qt platform, and `settings` ("NAME=value") in place of the variables they name. Its standard error goes to a file
// of its own: other runs of this test may share the machine.
Outcome RunDemo(const std::vector<std::string>& settings)
{
    std::vector<std::string> names = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (const std::string& setting : settings)
        names.push_back(setting.substr(0, setting.find('=')));
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (std::none_of(
                names.begin(), names.end(), [&](const std::string& name) { return text.starts_with(name + "="); }))
            environment.emplace_back(text);
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = QUORVEL_DEMO_PROGRAM;
    char* argv[] = {program.data(), nullptr};

    std::string errors = (std::filesystem::temp_directory_path() / "quorvel-startup-test.XXXXXX").string();
    const int errorsFd = mkstemp(errors.data());
    if (errorsFd < 0) {
        ADD_FAILURE() << "no file for the demo's standard error: " << std::strerror(errno);
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(errorsFd, 2) < 0)
            _exit(126);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    close(errorsFd);
    // The demo ends at once without a display; one that found a display would wait for its user.
    const int status = WaitForChild(child, "quorvel-demo", std::chrono::seconds(20));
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
    const RefusingDisplay refusing;
    ASSERT_FALSE(refusing.Name().empty()) << "no free port for a display that refuses";
    struct Case {
        const char* situation;
        std::vector<std::string> settings;
    };
    const Case cases[] = {
        {"no display at all", {}},
        {"X11 asked for, none there", {"QT_QPA_PLATFORM=xcb"}},
        {"a display that refuses", {"DISPLAY=" + refusing.Name()}},
        {"X11 asked for, a display that refuses", {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + refusing.Name()}},
        {"Wayland asked for, none there", {"QT_QPA_PLATFORM=wayland"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        const Outcome outcome = RunDemo(c.settings);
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
        const Outcome outcome = RunDemo({"PATH=" + folder.Path()});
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
