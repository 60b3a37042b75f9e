#include "ShellOpen.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

std::string OpenerName()
{
    const char* chosen = std::getenv("QUORVEL_OPENER");
    return chosen != nullptr && *chosen != '\0' ? chosen : "xdg-open";
}

std::error_code MakeAbsolute(std::string_view path, std::string& absolute)
{
    if (path.empty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    // An argument vector ends each text at a zero byte, which would name another file.
    if (path.find('\0') != std::string_view::npos)
        return std::make_error_code(std::errc::invalid_argument);
    if (path.front() == '/') {
        absolute = path;
        return {};
    }
    std::string folder(256, '\0');
    while (getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE)
            return LastError();
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    absolute = folder + (folder.back() == '/' ? "" : "/");
    absolute += path;
    return {};
}

// execvp would search PATH itself, but it may allocate, which is not safe between fork and exec
// in a program with threads; so the file to run is found before forking, the way execvp does.
std::error_code FindProgram(const std::string& name, std::string& found)
{
    if (name.find('/') != std::string::npos) {
        found = name;
        return {};
    }
    const char* searchPath = std::getenv("PATH");
    const std::string_view folders = searchPath != nullptr && *searchPath != '\0' ? searchPath : "/bin:/usr/bin";
    std::error_code error = std::make_error_code(std::errc::no_such_file_or_directory);
    for (std::size_t from = 0; from <= folders.size();) {
        std::size_t to = folders.find(':', from);
        if (to == std::string_view::npos)
            to = folders.size();
        const std::string_view folder = folders.substr(from, to - from);
        const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
        struct stat status { };
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            if (access(candidate.c_str(), X_OK) == 0) {
                found = candidate;
                return {};
            }
            error = std::make_error_code(std::errc::permission_denied);
        }
        from = to + 1;
    }
    return error;
}

// What the go-between tells the caller through the pipe.
struct Report {
    enum Kind : int { kStartFailed = 1, kExited = 2 } kind;
    int value;  // the errno of a failed start, or the exit status
};

void Tell(int fd, Report report) noexcept
{
    // Nothing can be done when the report itself fails; the parent then sees success.
    [[maybe_unused]] const ssize_t written = write(fd, &report, sizeof report);
}

[[noreturn]] void ReportAndExit(int fd, int error) noexcept
{
    Tell(fd, {Report::kStartFailed, error});
    _exit(127);
}

// In the go-between, after fork: waits up to kShellOpenWait for the program and tells how it
// ended; a program still running is left to init.
[[noreturn]] void AwaitProgram(int fd, pid_t program) noexcept
{
    constexpr int kStepMilliseconds = 10;
    const timespec step{0, kStepMilliseconds * 1000 * 1000};
    for (int waited = 0; waited < kShellOpenWait; waited += kStepMilliseconds) {
        int status = 0;
        const pid_t done = waitpid(program, &status, WNOHANG);
        if (done == program) {
            Tell(fd, {Report::kExited, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)});
            _exit(0);
        }
        if (done < 0 && errno != EINTR)
            break;
        nanosleep(&step, nullptr);
    }
    _exit(0);
}

class OpenerFailure final : public std::error_category {
public:
    [[nodiscard]] const char* name() const noexcept override { return "opener"; }
    [[nodiscard]] std::string message(int status) const override
    {
        return "the opener exited with status " + std::to_string(status);
    }
};

// What xdg-open's own exit statuses mean.
const char* XdgOpenStatusText(int status)
{
    switch (status) {
    case 1:
        return "it did not take its command line";
    case 2:
        return "it found no such file";
    case 3:
        return "a program it needs is not installed";
    case 4:
        return "no program opened the file";
    default:
        return nullptr;
    }
}

}  // namespace

std::error_code ShellOpen(std::string_view path)
{
    std::string file;
    if (const std::error_code error = MakeAbsolute(path, file))
        return error;
    std::string name = OpenerName();
    std::string program;
    if (const std::error_code error = FindProgram(name, program))
        return error;

    // Everything the children need is made here: after fork only async-signal-safe calls follow.
    char* const arguments[] = {name.data(), file.data(), nullptr};
    const char* const executable = program.c_str();
    char** const environment = environ;

    // The exec closes the write end; an errno arrives through it only when the start failed.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return LastError();
    const pid_t child = fork();
    if (child < 0) {
        const std::error_code error = LastError();
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (child == 0) {
        // The go-between waits a little for the program, then exits, so that a program still
        // running is adopted by init and never waited for.
        close(report[0]);
        // _Fork, unlike fork, runs no fork handlers and is async-signal-safe.
        const pid_t grandchild = _Fork();
        if (grandchild < 0)
            ReportAndExit(report[1], errno);
        if (grandchild > 0)
            AwaitProgram(report[1], grandchild);
        // Its own session: a Ctrl-C in our terminal is not meant for the browser.
        setsid();
        // Signals we keep blocked are no business of the program's.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(executable, arguments, environment);
        ReportAndExit(report[1], errno);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // A failed start is told first, and then that the program exited with 127.
    Report told{};
    ssize_t got = 0;
    while ((got = read(report[0], &told, sizeof told)) < 0 && errno == EINTR) { }
    close(report[0]);
    if (got != static_cast<ssize_t>(sizeof told))
        return {};
    if (told.kind == Report::kStartFailed)
        return {told.value, std::generic_category()};
    if (told.value != 0)
        return {told.value, OpenerFailureCategory()};
    return {};
}

const std::error_category& OpenerFailureCategory()
{
    static const OpenerFailure category;
    return category;
}

std::string ShellOpenFailureText(const std::error_code& error)
{
    const std::string name = OpenerName();
    const bool chosen = name != "xdg-open";
    const std::string opener = chosen ? "the opener \"" + name + "\" that QUORVEL_OPENER names" : name;
    const std::string instead = chosen ? "open the file in your browser" : "or open the file in your browser";
    if (error.category() == OpenerFailureCategory()) {
        const char* meaning = chosen ? nullptr : XdgOpenStatusText(error.value());
        return opener + " failed with status " + std::to_string(error.value())
            + (meaning != nullptr ? std::string(" (") + meaning + ")" : std::string())
            + "; open the file in your browser";
    }
    if (error == std::errc::no_such_file_or_directory)
        return chosen ? opener + " was not found; " + instead
                      : "xdg-open is not installed: install xdg-utils, " + instead;
    return opener + " could not be started: " + error.message() + "; open the file in your browser";
}
