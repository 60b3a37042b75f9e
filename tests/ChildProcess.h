// Waiting for a child process with a bound: a child that hangs is killed and the test fails
// saying so, instead of the whole test program waiting until ctest gives up on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

/// How long a test waits for a child that runs quorvel-page or the demo on a small input: many
/// times what it takes, also under the sanitizers and on a loaded machine, and still far below
/// ctest's limit for the whole test.
inline constexpr std::chrono::seconds kChildBound{20};

/// Waits for the child `pid` to end, at most `bound`. A child still running then is killed, and
/// the test fails saying that `what` did not end in time. Returns the wait status (of the killed
/// child, too: WIFSIGNALED with SIGKILL), or -1 when there was no such child.
inline int WaitForChild(pid_t pid, const std::string& what, std::chrono::milliseconds bound = kChildBound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // A descriptor that becomes readable when the child ends; where there is none, a short poll.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR) {
            if (pidfd >= 0)
                close(pidfd);
            ADD_FAILURE() << "no child " << pid << " (" << what << ") to wait for";
            return -1;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
            ADD_FAILURE() << what << " did not end within " << std::chrono::duration<double>(bound).count()
                          << " s; it was killed";
            break;
        }
        if (pidfd >= 0) {
            pollfd ready{pidfd, POLLIN, 0};
            poll(&ready, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
    }
    if (pidfd >= 0)
        close(pidfd);
    return status;
}
