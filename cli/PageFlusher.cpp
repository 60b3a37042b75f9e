#include "PageFlusher.h"

#include <cerrno>
#include <csignal>

#include <pthread.h>
#include <unistd.h>

PageFlusher::PageFlusher()
{
    try {
        m_thread = std::jthread([this](const std::stop_token& stop) { Run(stop); });
    } catch (const std::system_error&) {
        // No thread: every page is flushed by its writer.
    }
}

PageFlusher::~PageFlusher()
{
    static_cast<void>(Wait());
}

bool PageFlusher::Flush(int fd, std::uint64_t number)
{
    if (!m_thread.joinable())
        return false;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_jobs.push_back({fd, number});
    }
    m_queued.notify_one();
    return true;
}

std::optional<PageFlusher::Failure> PageFlusher::Wait()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_idle.wait(hold, [this] { return m_jobs.empty() && !m_busy; });
    return m_failure;
}

void PageFlusher::Run(const std::stop_token& stop)
{
    // The signals that undo a set are handled by the threads that write it, as without this one.
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, nullptr);

    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        if (!m_queued.wait(hold, stop, [this] { return !m_jobs.empty(); }))
            return;  // stopped, with nothing left to flush
        const Job job = m_jobs.front();
        m_jobs.pop_front();
        m_busy = true;
        hold.unlock();
        const int error = fsync(job.fd) == 0 ? 0 : errno;
        hold.lock();
        m_busy = false;
        if (error != 0 && !m_failure)
            m_failure = Failure{{error, std::generic_category()}, job.number};
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}
