#include "StreamBuffer.h"

#include "SafeFileWriter.h"
#include "WriteBehind.h"

#include <algorithm>

StreamBuffer::StreamBuffer()
    : m_data(std::make_unique_for_overwrite<char[]>(kCapacity))
{ }

StreamBuffer::~StreamBuffer()
{
    Wait();
}

void StreamBuffer::StartBehind()
{
    m_wantsBehind = false;
    try {
        m_behind = std::make_unique<WriteBehind>();
    } catch (const std::system_error&) {
        return;  // no thread to be had (a limit of processes): the buffer is written as it fills
    }
}

void StreamBuffer::Wait()
{
    if (m_behind)
        TakeUp(m_behind->WaitUntil(m_behind->Started()));
}

void StreamBuffer::TakeUp(std::error_code behind)
{
    if (behind && !m_error)
        m_error = behind;
}

void StreamBuffer::Spill()
{
    if (m_wantsBehind) {
        if (m_inPlaceBuffers == 0)
            StartBehind();
        else
            --m_inPlaceBuffers;
    }
    if (!m_behind) {
        Flush();
        return;
    }
    if (!m_error && m_used > 0) {
        m_behind->Start(m_fd, {m_data.get(), m_used});
        // The ring's next buffer takes the full one's place: it is free once the piece it held,
        // as many pieces ago as the ring has buffers, is over. When it is not yet, this side waits
        // until only the piece just started is left, so that it is woken once for the ring's
        // buffers but the last rather than for each.
        const std::uint64_t started = m_behind->Started();
        if (started >= kBehind)
            TakeUp(m_behind->WaitUntil(started - (kBehind - 1), started - 1));
        std::unique_ptr<char[]>& next = m_ring[m_next];
        if (!next)
            next = std::make_unique_for_overwrite<char[]>(kCapacity);
        std::swap(m_data, next);
        m_next = (m_next + 1) % (kBehind - 1);
    }
    m_used = 0;
}

bool StreamBuffer::Flush()
{
    Wait();
    if (!m_error && m_used > 0)
        m_error = WriteAll(m_fd, {m_data.get(), m_used});
    m_used = 0;
    return !m_error;
}

bool StreamBuffer::Hand()
{
    if (!m_behind)
        return Flush();
    Spill();  // as a full buffer goes
    return !m_error;
}

std::uint64_t StreamBuffer::Mark() const
{
    return m_behind ? m_behind->Started() : 0;
}

std::error_code StreamBuffer::WaitFor(std::uint64_t mark)
{
    return m_behind ? m_behind->WaitUntil(mark) : std::error_code();
}

void StreamBuffer::PutLong(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (Free() == 0)
            Spill();
        const std::size_t piece = std::min(bytes.size(), Free());
        std::memcpy(m_data.get() + m_used, bytes.data(), piece);
        m_used += piece;
        bytes.remove_prefix(piece);
    }
}

void StreamBuffer::PutLongText(std::string_view text)
{
    // The encoder decides where its pieces end, so that no character is split.
    struct Pieces final : latin1::Output {
        StreamBuffer& buffer;
        explicit Pieces(StreamBuffer& into)
            : buffer(into)
        { }
        void Put(std::string_view bytes) override { buffer.PutTemplate(bytes); }
    } pieces(*this);
    latin1::Convert(text, pieces);
}
