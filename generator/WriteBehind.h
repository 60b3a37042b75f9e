// WriteBehind: writes on a thread of their own, in order, so that the next bytes are made while
// the last ones are written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

/// A thread that writes the pieces it is given to their descriptors, one after another, in the
/// order given. After a failed write it writes nothing more.
///
///     WriteBehind behind;                  // may throw std::system_error: no thread to be had
///     behind.Start(fd, bytes);             // returns at once; `bytes` stay as they are until
///     behind.WaitUntil(behind.Started());  // ... this many pieces are written
class WriteBehind {
public:
    WriteBehind();
    /// Waits for the pieces started, then ends the thread.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    /// Starts writing all of `bytes` to `fd` once the pieces before it are written.
    void Start(int fd, std::string_view bytes);
    /// How many pieces were started so far.
    [[nodiscard]] std::uint64_t Started() const { return m_started; }
    /// Waits until the first `pieces` pieces are over (written, or dropped after a failure);
    /// returns the first failure when it was one of theirs, or empty.
    std::error_code WaitUntil(std::uint64_t pieces);
    /// As `WaitUntil(pieces)`, but when those are not over yet, waits on until the first `more`
    /// are (`more` >= `pieces`): a side that keeps waiting for room is then woken once for several
    /// pieces rather than for each, and waking a thread costs the writing one about a tenth of its
    /// time on a page in memory.
    std::error_code WaitUntil(std::uint64_t pieces, std::uint64_t more);

private:
    struct Piece {
        int fd;
        std::string_view bytes;
    };
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_piecesChanged;  // the writing thread waits for pieces on it
    std::condition_variable m_doneChanged;    // the starting side waits for pieces to be over
    std::deque<Piece> m_pieces;
    std::uint64_t m_started = 0;  // the starting side's own
    std::uint64_t m_done = 0;
    std::uint64_t m_awaited = 0;  // the pieces a side waits for, or 0: the writing one wakes it then
    bool m_stopping = false;
    std::error_code m_result;
    std::uint64_t m_failedPiece = 0;  // the number of the piece that failed, from 1
    std::thread m_thread;             // last, so that it starts when the rest is ready
};
