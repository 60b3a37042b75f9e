// WriteBehind: one write at a time on a thread of its own, so that the next bytes are made while
// the last ones are written.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

/// A thread that writes what it is given to a descriptor, one piece at a time:
///
///     WriteBehind behind;            // may throw std::system_error: no thread to be had
///     behind.Start(fd, bytes);       // returns at once; `bytes` stay as they are meanwhile
///     ...                            // make the next bytes
///     std::error_code e = behind.Wait();
class WriteBehind {
public:
    WriteBehind();
    /// Waits for the write in progress, then ends the thread.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    /// Starts writing all of `bytes` to `fd`, after the write before it is over.
    void Start(int fd, std::string_view bytes);
    /// Waits until the last write started is over; its failure, or empty.
    std::error_code Wait();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_fd = -1;
    std::string_view m_bytes;
    bool m_pending = false;
    bool m_stopping = false;
    std::error_code m_result;
    std::thread m_thread;  // last, so that it starts when the rest is ready
};
