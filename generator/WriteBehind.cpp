/*
 * Start queues pieces, and Run, on its own thread, takes them from the front and writes each with
 * the mutex released, so queuing does not wait for a write. Both sides share the queue, the counts
 * and the first error under that mutex. WaitUntil sleeps until m_done reaches its target.
 */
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
    m_piecesChanged.notify_one();
    m_thread.join();
}

void WriteBehind::Start(int fd, std::string_view bytes)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pieces.push_back({fd, bytes});
    }
    ++m_started;
    m_piecesChanged.notify_one();
}

std::error_code WriteBehind::WaitUntil(std::uint64_t pieces)
{
    return WaitUntil(pieces, pieces);
}

std::error_code WriteBehind::WaitUntil(std::uint64_t pieces, std::uint64_t more)
{
    std::unique_lock lock(m_mutex);
    // With `pieces` 2 and `more` 5, two done return at once, but one done sleeps until five, so
    // `more` must not exceed the pieces started.
    if (m_done < pieces) {
        m_awaited = more;
        m_doneChanged.wait(lock, [this, more] { return m_done >= more; });
        m_awaited = 0;
    }
    return m_failedPiece <= pieces ? m_result : std::error_code();
}

void WriteBehind::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_piecesChanged.wait(lock, [this] { return !m_pieces.empty() || m_stopping; });
        // Stopping ends the loop only once the queue is empty.
        if (m_pieces.empty())
            return;
        const Piece piece = m_pieces.front();
        m_pieces.pop_front();
        const bool failed = static_cast<bool>(m_result);
        lock.unlock();
        // Pieces after a failure are skipped yet still counted below, or a waiter would sleep
        // forever.
        const std::error_code result = failed ? std::error_code() : WriteAll(piece.fd, piece.bytes);
        lock.lock();
        ++m_done;
        if (result && !m_result) {
            m_result = result;
            m_failedPiece = m_done;
        }
        if (m_awaited != 0 && m_done >= m_awaited) {
            // Woken with the lock held, the waiting side would at once wait for the lock too.
            lock.unlock();
            m_doneChanged.notify_one();
            lock.lock();
        }
    }
}
