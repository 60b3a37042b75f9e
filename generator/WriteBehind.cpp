#include "WriteBehind.h"

#include "SafeFileWriter.h"

WriteBehind::WriteBehind()
    : m_thread([this] { Run(); })
{ }

WriteBehind::~WriteBehind()
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_pending; });
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void WriteBehind::Start(int fd, std::string_view bytes)
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_pending; });
        m_fd = fd;
        m_bytes = bytes;
        m_pending = true;
    }
    m_changed.notify_all();
}

std::error_code WriteBehind::Wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pending; });
    return m_result;
}

void WriteBehind::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_stopping; });
        if (!m_pending)
            return;
        const int fd = m_fd;
        const std::string_view bytes = m_bytes;
        lock.unlock();
        const std::error_code result = WriteAll(fd, bytes);
        lock.lock();
        m_result = result;
        m_pending = false;
        m_changed.notify_all();
    }
}
