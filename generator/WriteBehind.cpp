#include "WriteBehind.h"

#include "SafeFileWriter.h"

WriteBehind::WriteBehind()
    : m_thread([this] { Run(); })
{ }

WriteBehind::~WriteBehind()
{
    WaitUntil(m_started);
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void WriteBehind::Start(int fd, std::string_view bytes)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pieces.push_back({fd, bytes});
    }
    ++m_started;
    m_changed.notify_all();
}

std::error_code WriteBehind::WaitUntil(std::uint64_t pieces)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this, pieces] { return m_done >= pieces; });
    return m_failedPiece <= pieces ? m_result : std::error_code();
}

void WriteBehind::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_pieces.empty() || m_stopping; });
        if (m_pieces.empty())
            return;
        const Piece piece = m_pieces.front();
        m_pieces.pop_front();
        const bool failed = static_cast<bool>(m_result);
        lock.unlock();
        const std::error_code result = failed ? std::error_code() : WriteAll(piece.fd, piece.bytes);
        lock.lock();
        ++m_done;
        if (result && !m_result) {
            m_result = result;
            m_failedPiece = m_done;
        }
        m_changed.notify_all();
    }
}
