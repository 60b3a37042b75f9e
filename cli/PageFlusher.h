// PageFlusher: the finished pages of a set flushed to disk while the next ones are written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

/// Flushes the files of finished pages on a thread of its own, so that a set on disk waits for
/// its flushes about once, at its commit, rather than once a page while nothing is written.
///
///     PageFlusher flusher;
///     if (!flusher.Flush(fd, 3)) fsync(fd);  // no thread: flush it here
///     ...
///     if (const auto failure = flusher.Wait()) Report(... failure->number ...);
class PageFlusher {
public:
    /// A flush that failed: the first one.
    struct Failure {
        std::error_code error;
        std::uint64_t number = 0;  ///< the page's number in its set
    };

    /// Starts the thread; where none can be started, `Flush` says so and the caller flushes.
    PageFlusher();
    /// Waits for every flush given (their results are dropped) and ends the thread.
    ~PageFlusher();
    PageFlusher(const PageFlusher&) = delete;
    PageFlusher& operator=(const PageFlusher&) = delete;

    /// Flushes the file of page `number` open at `fd`, which stays open until `Wait` returns.
    /// False when no thread runs: nothing was done.
    [[nodiscard]] bool Flush(int fd, std::uint64_t number);
    /// Waits until every flush given is done; the first that failed, or nothing.
    [[nodiscard]] std::optional<Failure> Wait();

private:
    struct Job {
        int fd;
        std::uint64_t number;
    };

    void Run(const std::stop_token& stop);

    std::mutex m_lock;
    std::condition_variable_any m_queued;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    std::optional<Failure> m_failure;
    std::jthread m_thread;  // last: it stops and joins before the rest goes
};
