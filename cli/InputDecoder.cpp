#include "InputDecoder.h"

#include "TextScan.h"
#include "Utf8Sequence.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <span>

namespace {

struct ByteOrderMark {
    std::string_view bytes;
    const char* encoding;
};
constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", "UTF-8"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};
// Read only where UTF-32 is asked for: FF FE 00 00 also begins UTF-16LE text whose first
// character is U+0000. Listed after the UTF-16 marks, so that the longer mark wins.
constexpr ByteOrderMark kUtf32Marks[] = {
    {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE"},
    {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE"},
};

// Enough of the start of an input to tell UTF-16 without a byte-order mark.
constexpr std::size_t kSniffBytes = 4096;

// UTF-16 without a byte-order mark: zero bytes, and all of them on one side of the units (the
// high byte of ASCII and Latin-1), in at least every second unit. UTF-8 text holds none.
const char* Utf16WithoutMark(std::string_view bytes)
{
    const std::size_t size = std::min(bytes.size(), kSniffBytes) & ~std::size_t{1};
    std::size_t zerosFirst = 0;
    std::size_t zerosSecond = 0;
    for (std::size_t i = 0; i < size; i += 2) {
        zerosFirst += bytes[i] == '\0' ? 1 : 0;
        zerosSecond += bytes[i + 1] == '\0' ? 1 : 0;
    }
    const std::size_t units = size / 2;
    if (zerosFirst == 0 && zerosSecond != 0 && zerosSecond * 2 >= units)
        return "UTF-16LE";
    if (zerosSecond == 0 && zerosFirst != 0 && zerosFirst * 2 >= units)
        return "UTF-16BE";
    return nullptr;
}

// The name in capitals without - and _, so that "utf-8", "UTF8" and "Utf_8" are one.
std::string Folded(std::string_view name)
{
    std::string folded;
    for (const char c : name)
        if (c != '-' && c != '_')
            folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

bool IsUtf8(std::string_view name)
{
    return Folded(name) == "UTF8";
}

// The bytes of the smallest unit of the encoding, shown when one is not a character.
std::size_t UnitOf(std::string_view name)
{
    const std::string folded = Folded(name);
    if (folded.starts_with("UTF16") || folded.starts_with("UCS2"))
        return 2;
    if (folded.starts_with("UTF32") || folded.starts_with("UCS4"))
        return 4;
    return 1;
}

// Where `text` stops being well-formed UTF-8: `at` is its size when it is all well-formed.
struct Utf8Stop {
    std::size_t at;
    utf8::Sequence sequence;
};

Utf8Stop FindIllFormed(std::string_view text)
{
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // Whole blocks are checked at once; a character at a time goes on where they end.
    for (std::size_t i = text_scan::WellFormedStart(text);;) {
        i = utf8::SkipAscii(bytes, i, size);
        if (i == size)
            return {size, {}};
        const utf8::Sequence sequence = utf8::Read(bytes + i, size - i);
        if (!sequence.wellFormed)
            return {i, sequence};
        i += sequence.length;
    }
}

}  // namespace

InputDecoder::InputDecoder(std::string_view encoding)
    : m_named(encoding)
{ }

std::size_t InputDecoder::WellFormedUtf8Length(std::string_view bytes)
{
    return FindIllFormed(bytes).at;
}

bool InputDecoder::IsKnownEncoding(std::string_view name)
{
    return TextConverter::IsKnown(std::string(name));
}

bool InputDecoder::IsByteEncodingOfText(std::string_view name)
{
    // Bytes decoded whole: their text, or nothing when they are no whole characters.
    const auto decode = [&](std::string_view bytes) -> std::optional<std::string> {
        TextConverter converter{std::string(name)};
        if (!converter.IsOpen())
            return std::nullopt;
        std::string text(64, '\0');
        const char* in = bytes.data();
        std::size_t inLeft = bytes.size();
        char* out = text.data();
        std::size_t outLeft = text.size();
        if (converter.Convert(in, inLeft, out, outLeft) != TextConverter::Stop::Done)
            return std::nullopt;
        converter.Finish(out, outLeft);
        text.resize(text.size() - outLeft);
        return text;
    };
    // A byte on its own is a character of every encoding of bytes (0x40 is "@" in ASCII, a
    // space in EBCDIC).
    if (decode("A") || decode("@"))
        return true;
    // Wider units: in an order taken from a byte-order mark, which is then no character...
    if (decode(std::string_view("\xFF\xFE"
                                "A\0",
            4))
            == "A"
        || decode(std::string_view("\xFF\xFE\0\0"
                                   "A\0\0\0",
               8))
            == "A")
        return true;
    // ... or in the order that the name states.
    const std::string folded = Folded(name);
    for (const std::string_view order : {"LE", "BE", "LITTLE", "BIG"})
        if (folded.ends_with(order))
            return true;
    return false;
}

std::string_view InputDecoder::Decode(std::string_view bytes, bool atEnd)
{
    m_unused = 0;
    if (m_fault)
        return {};
    if (!m_started && !Start(bytes, atEnd)) {
        m_unused = bytes.size();
        return {};
    }
    bytes.remove_prefix(m_skip);
    m_skip = 0;
    return m_utf8 ? CheckUtf8(bytes, atEnd) : Convert(bytes, atEnd);
}

// Settles the encoding once the input's first bytes tell whether they are a byte-order mark.
bool InputDecoder::Start(std::string_view bytes, bool atEnd)
{
    const ByteOrderMark* found = nullptr;
    const std::span<const ByteOrderMark> utf32Marks
        = UnitOf(m_named) == 4 ? std::span<const ByteOrderMark>(kUtf32Marks) : std::span<const ByteOrderMark>();
    for (const std::span<const ByteOrderMark> marks : {std::span<const ByteOrderMark>(kMarks), utf32Marks})
        for (const ByteOrderMark& mark : marks) {
            if (bytes.starts_with(mark.bytes))
                found = &mark;
            else if (!atEnd && mark.bytes.starts_with(bytes))
                return false;  // the rest of a mark may follow
        }
    if (found == nullptr && m_named.empty() && bytes.size() < kSniffBytes && !atEnd)
        return false;  // more of the start tells whether it is UTF-16
    m_started = true;
    if (found != nullptr) {
        m_encoding = found->encoding;
        m_skip = found->bytes.size();
    } else if (!m_named.empty()) {
        m_encoding = m_named;
    } else if (const char* utf16 = Utf16WithoutMark(bytes)) {
        m_encoding = utf16;
    } else {
        m_encoding = "UTF-8";
        m_byDefault = true;
    }
    m_utf8 = IsUtf8(m_encoding);
    if (!m_utf8) {
        m_unit = UnitOf(m_encoding);
        m_converter = std::make_unique<TextConverter>(m_encoding);
        if (!m_converter->IsOpen())
            m_fault = Fault{};
    }
    return true;
}

std::string_view InputDecoder::CheckUtf8(std::string_view bytes, bool atEnd)
{
    const Utf8Stop stop = FindIllFormed(bytes);
    if (stop.at == bytes.size())
        return bytes;
    if (stop.sequence.cutShort && !atEnd)
        m_unused = bytes.size() - stop.at;
    else
        m_fault = Fault{std::string(bytes.substr(stop.at, stop.sequence.length)), stop.sequence.cutShort};
    return bytes.substr(0, stop.at);
}

std::string_view InputDecoder::Convert(std::string_view bytes, bool atEnd)
{
    if (m_fault)
        return {};
    // Room for the longest UTF-8 that any encoding makes of these bytes, so that one call does.
    const std::size_t room = bytes.size() * 4 + 16;
    if (m_converted.size() < room)
        m_converted.resize(room);
    const char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    char* out = m_converted.data();
    std::size_t outLeft = m_converted.size();
    while (inLeft > 0) {
        const TextConverter::Stop stop = m_converter->Convert(in, inLeft, out, outLeft);
        if (stop == TextConverter::Stop::Done)
            break;
        if (stop == TextConverter::Stop::OutputFull) {
            const auto used = static_cast<std::size_t>(out - m_converted.data());
            m_converted.resize(m_converted.size() * 2);
            out = m_converted.data() + used;
            outLeft = m_converted.size() - used;
            continue;
        }
        const bool incomplete = stop == TextConverter::Stop::Incomplete;
        if (incomplete && !atEnd)
            m_unused = inLeft;
        else
            m_fault = Fault{std::string(in, std::min(inLeft, m_unit)), incomplete};
        break;
    }
    if (atEnd && !m_fault)
        m_converter->Finish(out, outLeft);  // what a stateful encoding still holds
    return {m_converted.data(), static_cast<std::size_t>(out - m_converted.data())};
}
