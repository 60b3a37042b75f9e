/*
 * Carries rows from a reading thread to a writing thread by swapping whole batches. The reading
 * side fills m_filling and trades it for m_ready; Drain trades its own emptied batch for m_ready,
 * so buffers circulate and are used again. One mutex and one condition variable guard that
 * exchange, the slot for a large row and the closing flag, while m_stopped runs the other way and
 * ends the reading. Close must follow the last row, or Drain keeps waiting.
 */
#include "RowPipe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// A batch is handed over once it holds this much text or this many rows, whichever comes first.
constexpr std::size_t kBatchText = 256 * 1024;
constexpr std::size_t kBatchRows = 8192;

}  // namespace

void RowPipe::Batch::Clear()
{
    // The text buffer and its capacity stay, so a batch that comes back is refilled without a new
    // allocation.
    used = 0;
    sizes.clear();
    cells.clear();
    headerCount = -1;
}

RowPipe::RowPipe(TableRows& target)
    : m_target(target)
{ }

namespace {

std::size_t TextSize(std::span<const std::string_view> texts)
{
    std::size_t total = 0;
    for (const std::string_view text : texts)
        total += text.size();
    return total;
}

// Copies `text` to `out`; a short one, as most cells are, in two overlapping words rather than
// by a call.
void CopyText(char* out, std::string_view text)
{
    const std::size_t size = text.size();
    // For 11 bytes the head covers bytes 0 to 7 and the tail 3 to 10; the shared bytes are written
    // twice with the same values. Below 8 bytes the tail would start before the text.
    if (size >= 8 && size <= 16) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, text.data(), sizeof head);
        std::memcpy(&tail, text.data() + size - 8, sizeof tail);
        std::memcpy(out, &head, sizeof head);
        std::memcpy(out + size - 8, &tail, sizeof tail);
    } else if (size != 0) {
        std::memcpy(out, text.data(), size);
    }
}

}  // namespace

void RowPipe::Reserve(std::size_t bytes)
{
    // Grown only past its largest size so far: no filling with zeros.
    Batch& batch = m_filling;
    if (batch.used + bytes > batch.capacity) {
        // The floor of 524288 bytes holds a batch of 262144 bytes plus one more row of that size,
        // so ordinary rows need no second allocation.
        const std::size_t capacity = std::max({batch.used + bytes, 2 * batch.capacity, 2 * kBatchText});
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (batch.used != 0)
            std::memcpy(grown.get(), batch.text.get(), batch.used);
        batch.text = std::move(grown);
        batch.capacity = capacity;
    }
}

char* RowPipe::RoomForNextRow(std::size_t bytes)
{
    if (bytes > kBatchText)
        return nullptr;  // such a row is handed over as it is
    // With the room reserved here, Add finds it there and does not move the buffer, so the pointer
    // holds as long as the row's texts fit in `bytes`.
    Reserve(bytes);
    return m_filling.text.get() + m_filling.used;
}

// `total` must be the sum of the text sizes: the next row starts at `used`, and Feed finds each
// text again only by adding up the sizes.
void RowPipe::Add(std::span<const std::string_view> texts, std::size_t total)
{
    Reserve(total);
    Batch& batch = m_filling;
    char* out = batch.text.get() + batch.used;
    for (const std::string_view text : texts) {
        if (text.data() != out)  // else written in place, in the room given for it
            CopyText(out, text);
        out += text.size();
        batch.sizes.push_back(text.size());
    }
    batch.used += total;
    batch.cells.push_back(texts.size());
}

int RowPipe::AddHeadlineRow(int count, std::span<const std::string_view> titles)
{
    // Relaxed order is enough: the flag publishes no other data, and rows added before it is seen
    // are dropped in Drain.
    if (m_stopped.load(std::memory_order_relaxed))
        return 0;
    const std::size_t total = TextSize(titles);
    if (total > kBatchText)
        return AddLarge(titles, count) && count > 0 ? count : 0;
    // Feed applies this count to row 0 of a batch alone, so the header has to be the first row
    // added.
    m_filling.headerCount = count;
    Add(titles, total);
    return count > 0 ? count : 0;
}

int RowPipe::AddCellRow(std::span<const std::string_view> cells)
{
    if (m_stopped.load(std::memory_order_relaxed))
        return 0;
    const std::size_t total = TextSize(cells);
    if (total > kBatchText)
        return AddLarge(cells, -1) ? static_cast<int>(cells.size()) : 0;
    Add(cells, total);
    if (m_filling.used >= kBatchText || m_filling.cells.size() >= kBatchRows)
        HandOver();
    return static_cast<int>(cells.size());
}

bool RowPipe::AddDelimitedRows(std::string_view lines, std::size_t rows, char delimiter)
{
    if (m_stopped.load(std::memory_order_relaxed))
        return false;
    const std::string_view text[] = {lines};
    Add(text, lines.size());
    // Add recorded one row of one text; its count is now replaced. Three lines of 120 bytes split
    // at ';' leave the sizes 120, 3 and 59.
    m_filling.cells.back() = kLines;
    m_filling.sizes.push_back(rows);
    m_filling.sizes.push_back(static_cast<unsigned char>(delimiter));
    if (m_filling.used >= kBatchText || m_filling.cells.size() >= kBatchRows)
        HandOver();
    return true;
}

void RowPipe::HandOver()
{
    std::unique_lock lock(m_mutex);
    // Blocks until Drain has taken the previous batch, which bounds the memory when writing is
    // slower than reading.
    m_changed.wait(lock, [this] { return !m_readyFull; });
    std::swap(m_filling, m_ready);
    m_readyFull = true;
    lock.unlock();
    m_changed.notify_all();
    m_filling.Clear();
}

bool RowPipe::AddLarge(std::span<const std::string_view> texts, int headerCount)
{
    // Earlier rows go first, to keep the order; Drain takes a ready batch before a waiting large
    // row.
    if (!m_filling.cells.empty())
        HandOver();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_readyFull; });
    m_large = texts;
    m_largeHeaderCount = headerCount;
    m_largeWaiting = true;
    m_changed.notify_all();
    // The texts stay valid while the writing side takes them.
    m_changed.wait(lock, [this] { return !m_largeWaiting; });
    return !m_stopped.load(std::memory_order_relaxed);
}

void RowPipe::Close()
{
    if (!m_filling.cells.empty())
        HandOver();
    {
        // Set under the mutex: otherwise Drain could test its condition, miss the notification and
        // then sleep for good.
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

void RowPipe::Feed(const Batch& batch)
{
    const char* text = batch.text.get();
    const std::size_t* size = batch.sizes.data();
    for (std::size_t row = 0; row < batch.cells.size(); ++row) {
        const std::size_t count = batch.cells[row];
        if (count == kLines) {
            // Lines use three entries of `sizes`, so the cursor moves by three, not by the row's
            // count.
            const std::string_view lines(text, size[0]);
            text += size[0];
            const bool taken = m_target.AddDelimitedRows(lines, size[1], static_cast<char>(size[2]));
            size += 3;
            if (!taken) {
                m_stopped.store(true, std::memory_order_relaxed);
                return;
            }
            continue;
        }
        if (m_views.size() < count)
            m_views.resize(count);
        for (std::size_t cell = 0; cell < count; ++cell, ++size) {
            m_views[cell] = std::string_view(text, *size);
            text += *size;
        }
        if (!FeedRow(std::span<const std::string_view>(m_views.data(), count), row == 0 ? batch.headerCount : -1))
            return;
    }
}

bool RowPipe::FeedRow(std::span<const std::string_view> views, int headerCount)
{
    // A header of 0 cells counts as taken, since the target's 0 would otherwise read as a refusal.
    const bool taken = headerCount >= 0 ? m_target.AddHeadlineRow(headerCount, views) != 0 || headerCount <= 0
                                        : m_target.AddCellRow(views) != 0;
    if (!taken)
        m_stopped.store(true, std::memory_order_relaxed);
    return taken;
}

void RowPipe::Drain()
{
    Batch batch;
    std::exception_ptr failure;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_readyFull || m_largeWaiting || m_closed; });
            if (!m_readyFull && m_largeWaiting) {
                const std::span<const std::string_view> large = m_large;
                const int headerCount = m_largeHeaderCount;
                // Unlocked while the target writes. The span still points at the reading thread's
                // texts, so m_largeWaiting is cleared only afterwards.
                lock.unlock();
                if (!m_stopped.load(std::memory_order_relaxed) && !failure) {
                    try {
                        FeedRow(large, headerCount);
                    } catch (...) {
                        failure = std::current_exception();
                        m_stopped.store(true, std::memory_order_relaxed);
                    }
                }
                lock.lock();
                m_largeWaiting = false;
                lock.unlock();
                m_changed.notify_all();
                continue;
            }
            // No batch and no large row means the pipe is closed; Close hands over its last batch
            // before it sets the flag, so nothing is left behind.
            if (!m_readyFull)
                break;
            std::swap(batch, m_ready);
            m_readyFull = false;
        }
        m_changed.notify_all();
        // After a refusal or an exception the loop goes on taking batches without writing them; a
        // reading thread blocked in HandOver or AddLarge would otherwise never wake.
        if (!m_stopped.load(std::memory_order_relaxed) && !failure) {
            try {
                Feed(batch);
            } catch (...) {
                failure = std::current_exception();
                m_stopped.store(true, std::memory_order_relaxed);
            }
        }
        batch.Clear();
    }
    if (failure)
        std::rethrow_exception(failure);
}
