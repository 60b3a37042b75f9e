// RowPipe: table rows carried from the thread that reads them to the thread that writes them.
#pragma once

#include "TableRows.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Lets reading a table and writing it run on two cores: the reading thread gives its rows to
/// the pipe as to any `TableRows`, which copies them into a batch; full batches go to the
/// writing thread, which hands every row on to the target in order. One batch is filled while
/// the other is written, so memory stays at two batches. A row larger than a batch is not copied:
/// the reading side waits while the writing side takes it as it is, so that a long field is held
/// once.
///
///     RowPipe pipe(pages);
///     std::jthread reading([&] { ReadInto(pipe); pipe.Close(); });
///     pipe.Drain();  // on this thread, until Close
class RowPipe final : public TableRows {
public:
    /// Rows go to `target`, on the thread that calls `Drain`.
    explicit RowPipe(TableRows& target);

    /// Passed on to the target at once; set before the reading side starts.
    void SetMailLinks(bool enabled) override { m_target.SetMailLinks(enabled); }
    /// Reading side: the header row, as the target takes it. Returns `count` when positive, else
    /// 0; 0 too once the target stopped taking rows.
    int AddHeadlineRow(int count, std::span<const std::string_view> titles) override;
    /// Reading side: a data row. Returns the number of cells, or 0 once the target stopped
    /// taking rows (a write failed), which ends the reading.
    int AddCellRow(std::span<const std::string_view> cells) override;
    /// Reading side: data rows as lines (see `TableRows`), carried as one text. Returns false once
    /// the target stopped taking rows.
    bool AddDelimitedRows(std::string_view lines, std::size_t rows, char delimiter) override;
    /// Reading side: room at the end of the batch being filled, for a row of texts up to
    /// `bytes` that then needs no copy; null for a row too large for a batch.
    char* RoomForNextRow(std::size_t bytes) override;
    /// Reading side: no more rows come; the rows given so far still reach the target.
    void Close();

    /// Writing side: hands every row to the target until the reading side closes the pipe. When
    /// the target refuses a row, the rest are dropped and the reading side is told to stop. An
    /// exception from the target is thrown again here once the pipe is closed.
    void Drain();

private:
    struct Batch {
        std::unique_ptr<char[]> text;  // every cell text, one after another
        std::size_t used = 0;
        std::size_t capacity = 0;
        std::vector<std::size_t> sizes;  // the size of each text
        std::vector<std::size_t> cells;  // the number of texts of each row, or kLines
        int headerCount = -1;            // the first row is the header row of this count, when >= 0
        void Clear();
    };

    // In place of a row's number of texts: the texts are delimited lines, and the three sizes
    // are their bytes, their number of rows and the delimiter.
    static constexpr std::size_t kLines = static_cast<std::size_t>(-1);

    void Reserve(std::size_t bytes);
    void Add(std::span<const std::string_view> texts, std::size_t total);
    bool AddLarge(std::span<const std::string_view> texts, int headerCount);
    void HandOver();
    void Feed(const Batch& batch);
    bool FeedRow(std::span<const std::string_view> views, int headerCount);

    // What each side writes for every row lies on cache lines of its own: sharing one, the
    // reading side's every row waited for the line to come back from the writing side's core
    // (a sixth of the reading thread's time on a realistic table on three cores).
    static constexpr std::size_t kCacheLine = 64;

    // Read for every row, written at most once.
    TableRows& m_target;
    std::atomic<bool> m_stopped{false};
    alignas(kCacheLine) Batch m_filling;  // the reading side's
    // The handover's, both sides'.
    alignas(kCacheLine) std::mutex m_mutex;
    std::condition_variable m_changed;
    Batch m_ready;  // handed over, not yet taken
    bool m_readyFull = false;
    std::span<const std::string_view> m_large;  // a row handed over as it is, while m_largeWaiting
    int m_largeHeaderCount = -1;
    bool m_largeWaiting = false;
    bool m_closed = false;
    alignas(kCacheLine) std::vector<std::string_view> m_views;  // the writing side's, reused for every row
};
