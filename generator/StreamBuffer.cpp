#include "StreamBuffer.h"

#include "SafeFileWriter.h"

#include <algorithm>

StreamBuffer::StreamBuffer()
    : m_data(std::make_unique_for_overwrite<char[]>(kCapacity))
{ }

bool StreamBuffer::Flush()
{
    if (!m_error && m_used > 0)
        m_error = WriteAll(m_fd, {m_data.get(), m_used});
    m_used = 0;
    return !m_error;
}

void StreamBuffer::PutLong(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (Free() == 0)
            Flush();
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
