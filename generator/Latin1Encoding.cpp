#include "Latin1Encoding.h"

#include "SafeFileWriter.h"
#include "Utf8Sequence.h"

#include <algorithm>
#include <array>
#include <bit>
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

// What each two-byte sequence becomes, by its lead byte (0xC2 to 0xDF) and the low bits of the
// byte after it: "&#65533;" for a C1 control, one byte for U+00A0 to U+00FF, else "&#N;".
struct TwoByteTable {
    std::array<std::array<char, 8>, 30 * 64> forms{};
    std::array<unsigned char, 30 * 64> sizes{};
};
constexpr TwoByteTable kTwoByteTable = [] {
    TwoByteTable table;
    for (std::size_t entry = 0; entry < table.forms.size(); ++entry) {
        const std::uint32_t codePoint = 0x80 + static_cast<std::uint32_t>(entry);
        std::array<char, 8>& form = table.forms[entry];
        std::size_t size = 0;
        if (codePoint <= 0x9F) {
            for (const char c : kReplacementCharacter)
                form[size++] = c;
        } else if (codePoint <= 0xFF) {
            form[size++] = static_cast<char>(codePoint);
        } else {
            form[size++] = '&';
            form[size++] = '#';
            char digits[4];
            std::size_t count = 0;
            for (std::uint32_t rest = codePoint; rest != 0; rest /= 10)
                digits[count++] = static_cast<char>('0' + rest % 10);
            while (count != 0)
                form[size++] = digits[--count];
            form[size++] = ';';
        }
        table.sizes[entry] = static_cast<unsigned char>(size);
    }
    return table;
}();
constexpr const auto& kTwoByteForms = kTwoByteTable.forms;
constexpr const auto& kTwoByteSizes = kTwoByteTable.sizes;

// "00" to "99", for writing two digits at once.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes "&#N;" for a code point above U+00FF.
char* PutReference(char* out, std::uint32_t codePoint)
{
    *out++ = '&';
    *out++ = '#';
    if (codePoint < 100000) {
        // Three to five digits, as every character of three bytes has: the last four as two
        // pairs, with no chain of divisions.
        const std::uint32_t high = codePoint / 10000;
        const std::uint32_t low = codePoint % 10000;
        const std::size_t digits = high != 0 ? 5 : low >= 1000 ? 4 : 3;
        char four[4];
        std::memcpy(four, &kDigitPairs[2 * (low / 100)], 2);
        std::memcpy(four + 2, &kDigitPairs[2 * (low % 100)], 2);
        if (digits == 5)
            *out++ = static_cast<char>('0' + high);
        const std::size_t skip = digits == 3 ? 1 : 0;
        std::memcpy(out, four + skip, 4 - skip);
        out += 4 - skip;
    } else {
        out = std::to_chars(out, out + 7, codePoint).ptr;
    }
    *out++ = ';';
    return out;
}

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

char* ConvertIntoPlain(char* out, std::string_view utf8)
{
    MemoryOut memory{out};
    Encode(utf8, memory);
    return memory.end;
}

char* ConvertInto(char* out, std::string_view utf8)
{
    const auto* at = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = at + utf8.size();
    while (at < end) {
        // ASCII eight bytes at a time: all eight are stored, and the place moves past the ASCII
        // ones only. With eight bytes still to read, the room kept for them covers the store.
        while (std::endian::native == std::endian::little && end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            std::memcpy(out, &word, sizeof word);
            const std::uint64_t high = word & 0x8080808080808080ull;
            if (high != 0) {
                const auto ascii = static_cast<std::size_t>(std::countr_zero(high)) >> 3;
                out += ascii;
                at += ascii;
                break;
            }
            out += 8;
            at += 8;
        }
        while (at < end && *at < 0x80)
            *out++ = static_cast<char>(*at++);
        // The characters beyond ASCII up to the next ASCII byte, which most often ends a word.
        while (at < end && *at >= 0x80) {
            const unsigned char lead = at[0];
            if (lead >= 0xC2 && lead <= 0xDF && end - at >= 2 && (at[1] & 0xC0) == 0x80) {
                // Eight bytes go in whatever the entry's length: the room kept for the two bytes covers them.
                const std::size_t entry = (lead - 0xC2u) * 64 + (at[1] & 0x3Fu);
                std::memcpy(out, kTwoByteForms[entry].data(), 8);
                out += kTwoByteSizes[entry];
                at += 2;
            } else if (lead >= 0xE0 && lead <= 0xEF && end - at >= 3 && at[1] >= (lead == 0xE0 ? 0xA0 : 0x80)
                && at[1] <= (lead == 0xED ? 0x9F : 0xBF) && (at[2] & 0xC0) == 0x80) {
                // U+0800 to U+FFFF: four or five digits, written as pairs.
                const std::uint32_t codePoint = ((lead & 0x0Fu) << 12) | ((at[1] & 0x3Fu) << 6) | (at[2] & 0x3Fu);
                const std::uint32_t high = codePoint / 100;
                const char* const low = &kDigitPairs[2 * (codePoint % 100)];
                out[0] = '&';
                out[1] = '#';
                if (codePoint >= 10000) {
                    out[2] = static_cast<char>('0' + high / 100);
                    std::memcpy(out + 3, &kDigitPairs[2 * (high % 100)], 2);
                    std::memcpy(out + 5, low, 2);
                    out[7] = ';';
                    out += 8;
                } else {
                    std::memcpy(out + 2, &kDigitPairs[2 * high], 2);
                    std::memcpy(out + 4, low, 2);
                    out[6] = ';';
                    out += 7;
                }
                at += 3;
            } else {
                char32_t codePoint = 0;
                const std::size_t length = DecodeSequence(
                    {reinterpret_cast<const char*>(at), static_cast<std::size_t>(end - at)}, codePoint);
                if (length == 0) {
                    *out++ = static_cast<char>(*at++);  // no character: the byte stays as it is
                } else {
                    out = PutReference(out, codePoint);  // four bytes: beyond the two forms above
                    at += length;
                }
            }
        }
    }
    return out;
}

void Convert(std::string_view utf8, Output& out)
{
    PiecesOut pieces{out};
    Encode(utf8, pieces);
}

}  // namespace latin1
