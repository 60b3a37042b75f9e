#include "Latin1Encoding.h"

#include "SafeFileWriter.h"
#include "Utf8Sequence.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

namespace latin1 {
namespace {

// The length of the well-formed sequence at the start of `text` (whose first byte is not
// ASCII) and its code point, or 0 when the bytes form none.
std::size_t DecodeSequence(std::string_view text, char32_t& codePoint)
{
    const utf8::Sequence sequence = utf8::Read(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (!sequence.wellFormed)
        return 0;
    codePoint = sequence.codePoint;
    return sequence.length;
}

std::size_t FindNonAscii(std::string_view text, std::size_t from)
{
    return utf8::SkipAscii(reinterpret_cast<const unsigned char*>(text.data()), from, text.size());
}

constexpr std::string_view kReplacementCharacter = "&#65533;";

// Walks the text, handing `out` runs that pass unchanged and the bytes that replace a sequence.
template <class Out> void Encode(std::string_view text, Out& out)
{
    // Runs are handed on a window at a time, instead of the page being read from memory twice;
    // a sequence is decoded from the whole text, so that one across the window's edge stays whole.
    std::size_t from = 0;
    while (from < text.size()) {
        const std::string_view window = text.substr(0, std::min(text.size(), from + kWindow));
        std::size_t at = FindNonAscii(window, from);
        char32_t codePoint = 0;
        std::size_t length = 0;
        // Bytes of no well-formed sequence stay as they are, so they join the unchanged run.
        while (at < window.size() && (length = DecodeSequence(text.substr(at), codePoint)) == 0)
            at = FindNonAscii(window, at + 1);
        out.Unchanged(text.substr(from, at - from));
        from = at;
        if (at == window.size())
            continue;
        if (codePoint >= 0x80 && codePoint <= 0x9F) {
            out.Replaced(kReplacementCharacter);
        } else if (codePoint <= 0xFF) {
            const char single = static_cast<char>(codePoint);
            out.Replaced({&single, 1});
        } else {
            char reference[16] = "&#";
            char* end
                = std::to_chars(reference + 2, reference + sizeof reference - 1, static_cast<std::uint32_t>(codePoint))
                      .ptr;
            *end++ = ';';
            out.Replaced({reference, static_cast<std::size_t>(end - reference)});
        }
        from = at + length;
    }
}

struct MemoryOut {
    char* end;
    void Unchanged(std::string_view run) { Replaced(run); }
    void Replaced(std::string_view bytes)
    {
        if (bytes.empty())
            return;  // an empty run may be a view without data
        std::memcpy(end, bytes.data(), bytes.size());
        end += bytes.size();
    }
};

struct PiecesOut {
    Output& out;
    void Unchanged(std::string_view run)
    {
        if (!run.empty())
            out.Put(run);
    }
    void Replaced(std::string_view bytes) { out.Put(bytes); }
};

struct StringOut {
    std::string result;
    void Unchanged(std::string_view run) { result.append(run); }
    void Replaced(std::string_view bytes) { result.append(bytes); }
};

// Long runs go straight from the page to the file; short pieces are gathered first, so that
// a page full of accented letters is not written a few bytes at a time.
class DescriptorOut {
public:
    explicit DescriptorOut(int fd)
        : m_fd(fd)
    { }
    void Unchanged(std::string_view run)
    {
        if (run.size() >= kDirect) {
            Flush();
            Put(run);
        } else {
            Gather(run);
        }
    }
    void Replaced(std::string_view bytes) { Gather(bytes); }
    std::error_code Finish()
    {
        Flush();
        return m_error;
    }

private:
    static constexpr std::size_t kDirect = 16 * 1024;
    static constexpr std::size_t kBuffer = 64 * 1024;

    void Gather(std::string_view bytes)
    {
        if (m_used + bytes.size() > kBuffer)
            Flush();
        std::memcpy(m_buffer + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
    }
    void Flush()
    {
        Put({m_buffer, m_used});
        m_used = 0;
    }
    void Put(std::string_view bytes)
    {
        if (!m_error && !bytes.empty())
            m_error = WriteAll(m_fd, bytes);
    }

    int m_fd;
    std::error_code m_error;
    std::size_t m_used = 0;
    char m_buffer[kBuffer];
};

}  // namespace

std::error_code Write(int fd, std::string_view utf8)
{
    auto out = std::make_unique<DescriptorOut>(fd);
    Encode(utf8, *out);
    return out->Finish();
}

std::string Convert(std::string_view utf8)
{
    StringOut out;
    Encode(utf8, out);
    return std::move(out.result);
}

char* ConvertInto(char* out, std::string_view utf8)
{
    MemoryOut memory{out};
    Encode(utf8, memory);
    return memory.end;
}

void Convert(std::string_view utf8, Output& out)
{
    PiecesOut pieces{out};
    Encode(utf8, pieces);
}

}  // namespace latin1
