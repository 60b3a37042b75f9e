// StreamBuffer: a page's bytes in ISO-8859-1, gathered in one reused buffer and written out when it is full.
#pragma once

#include "Latin1Encoding.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

class WriteBehind;

/// A row sink (see RowFiller.h) over a descriptor: template bytes are copied, texts are encoded
/// into the buffer as they come, and the buffer goes to the descriptor whenever a row would not
/// fit. After a failed write the buffer is still filled but no longer written.
///
/// Writing behind, a full buffer is written by a thread of its own while the next ones fill (up
/// to `kBehind` buffers in all); a failure of those writes shows in `GetError` from a later full
/// buffer or `Flush` on.
class StreamBuffer {
public:
    static constexpr std::size_t kCapacity = 256 * 1024;
    /// The buffers of a stream written behind: one written, one waiting, while the next fills.
    /// Writes to a file in memory take unevenly long: with two, a classic page of mixed text in
    /// memory took 10-20% longer, the filling and the writing waiting for each other in turn;
    /// four were measured no faster for a modern page in memory, and cost memory.
    static constexpr std::size_t kBehind = 3;

    StreamBuffer();
    /// Waits for a write still in progress.
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    /// Full buffers are written behind from now on, where a thread can be had, once
    /// `inPlaceBuffers` more of them were written in place. The thread is made at the first full
    /// buffer written behind, so that a page of one buffer costs none. A stream that has its
    /// thread already keeps it.
    void WriteBehindFromNow(std::size_t inPlaceBuffers = 0)
    {
        if (m_behind)
            return;
        m_wantsBehind = true;
        m_inPlaceBuffers = inPlaceBuffers;
    }
    /// Whether a thread writes the full buffers now.
    [[nodiscard]] bool IsWritingBehind() const { return m_behind != nullptr; }
    /// Waits until no write is in progress, so that the descriptor may close.
    void Wait();

    /// Where the bytes go from now on.
    void SetDescriptor(int fd) { m_fd = fd; }
    /// The first failure to write, or empty.
    [[nodiscard]] std::error_code GetError() const { return m_error; }

    /// Makes room for a row and returns where it goes in at once, or null for a row larger than
    /// the buffer, whose pieces then go in one by one.
    char* BeginRow(std::size_t templateBytes, std::size_t textBytes)
    {
        const std::size_t most = templateBytes + latin1::kMostBytesPerByte * textBytes;
        if (most > Free()) {
            Spill();
            if (most > Free())
                return nullptr;
        }
        return m_data.get() + m_used;
    }
    /// The bytes that go in before the buffer must be written.
    [[nodiscard]] std::size_t GetRoom() const { return Free(); }
    /// Where the row that `BeginRow` made room for ended.
    void EndRow(char* end) { m_used = static_cast<std::size_t>(end - m_data.get()); }
    /// Encodes a UTF-8 text at `out`, which has room for `latin1::kMostBytesPerByte` times its
    /// size; returns its end.
    static char* PutTextAt(char* out, std::string_view text)
    {
        if (text.empty())
            return out;  // a missing text is a view without data, which memcpy must not be given
        if (text.size() >= 8 && text.size() <= 16) {
            // A short text, as most cells are, is copied in two overlapping words, checked on the way.
            std::uint64_t first, last;
            std::memcpy(&first, text.data(), 8);
            std::memcpy(&last, text.data() + text.size() - 8, 8);
            if (((first | last) & kHighBits) == 0) {
                std::memcpy(out, &first, 8);
                std::memcpy(out + text.size() - 8, &last, 8);
                return out + text.size();
            }
        } else if (text.size() < 8 && IsAscii(text)) {
            std::memcpy(out, text.data(), text.size());
            return out + text.size();
        }
        // A longer text is not looked at first: the conversion copies its ASCII a word at a time.
        return latin1::ConvertInto(out, text);
    }
    /// Copies bytes that need no encoding.
    void PutTemplate(std::string_view bytes)
    {
        if (bytes.size() > Free()) [[unlikely]] {
            PutLong(bytes);
            return;
        }
        std::memcpy(m_data.get() + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
    }
    /// Encodes a UTF-8 text.
    void PutText(std::string_view text)
    {
        if (latin1::kMostBytesPerByte * text.size() > Free()) [[unlikely]] {
            PutLongText(text);
            return;
        }
        EndRow(PutTextAt(m_data.get() + m_used, text));
    }
    /// Writes what the buffer holds and waits until it is written; false when this or an earlier
    /// write failed.
    bool Flush();
    /// Has what the buffer holds written behind and returns at once, where a thread writes
    /// behind (else as `Flush`); false when an earlier write failed.
    bool Hand();
    /// Where the bytes given so far end, for `WaitFor`.
    [[nodiscard]] std::uint64_t Mark() const;
    /// Waits until the bytes given up to `mark` are written; why one of those written behind
    /// could not be, or empty. (A failure of a write in place is in `GetError` at once.)
    std::error_code WaitFor(std::uint64_t mark);

private:
    static constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

    [[nodiscard]] std::size_t Free() const { return kCapacity - m_used; }
    static bool IsAscii(std::string_view text)
    {
        std::uint64_t any = 0;
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            any |= word;
        }
        for (; i < text.size(); ++i)
            any |= static_cast<unsigned char>(text[i]);
        return (any & kHighBits) == 0;
    }
    void PutLong(std::string_view bytes);
    void PutLongText(std::string_view text);
    // Makes the buffer empty: writes it, or has it written behind.
    void Spill();
    // Makes the thread that writes behind, the first time one is wanted.
    void StartBehind();
    // Keeps the first failure of the writes behind.
    void TakeUp(std::error_code behind);

    std::unique_ptr<char[]> m_data;
    // The other buffers of a stream written behind, each made when first needed; the one whose
    // turn comes next is m_ring[m_next].
    std::unique_ptr<char[]> m_ring[kBehind - 1];
    std::size_t m_next = 0;
    std::unique_ptr<WriteBehind> m_behind;
    bool m_wantsBehind = false;
    std::size_t m_inPlaceBuffers = 0;  // still to be written in place before the thread takes over
    std::size_t m_used = 0;
    int m_fd = -1;
    std::error_code m_error;
};
