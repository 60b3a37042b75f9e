#include "CString.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// Huge pages are a Linux matter; elsewhere the advice below is left out.
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

char CString::s_empty[1] = {'\0'};

namespace {

std::size_t Clamp(CString::Index value, std::size_t limit)
{
    if (value <= 0)
        return 0;
    return std::min(static_cast<std::size_t>(value), limit);
}

// A page document of hundreds of megabytes costs more in page faults than in filling it. Huge
// pages take one fault per 2 MiB instead of per 4 KiB. The whole mapping is advised, never a part,
// so that it stays one region that realloc can still move by remapping.
void AdviseHugePages([[maybe_unused]] const char* block, [[maybe_unused]] std::size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kWorthIt = std::size_t{2} << 20;  // one huge page
    if (size < kWorthIt)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(block) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + size + page - 1) & ~(page - 1);
    // Only advice: where the system has no huge pages to give, nothing changes.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

CString::CString(const char* text)
{
    if (text != nullptr)
        AssignRange(text, std::strlen(text));
}

CString::CString(std::string_view text)
{
    AssignRange(text.data(), text.size());
}

CString::CString(const std::string& text)
{
    AssignRange(text.data(), text.size());
}

CString::CString(const CString& other)
{
    AssignRange(other.m_pData, other.m_nLength);
}

CString::CString(CString&& other) noexcept
    : m_pData(std::exchange(other.m_pData, s_empty))
    , m_nLength(std::exchange(other.m_nLength, 0))
    , m_nCapacity(std::exchange(other.m_nCapacity, 0))
{ }

CString& CString::operator=(const CString& other)
{
    if (this != &other)
        *this = other.View();
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    if (this != &other) {
        Empty();
        m_pData = std::exchange(other.m_pData, s_empty);
        m_nLength = std::exchange(other.m_nLength, 0);
        m_nCapacity = std::exchange(other.m_nCapacity, 0);
    }
    return *this;
}

CString& CString::operator=(std::string_view text)
{
    if (text.size() <= m_nCapacity) {
        // memmove: the text may be a view into this very string. An empty view may have no data,
        // which memmove must not be given.
        if (!text.empty())
            std::memmove(m_pData, text.data(), text.size());
        m_nLength = text.size();
        m_pData[m_nLength] = '\0';
        return *this;
    }
    CString copy(text);
    return *this = std::move(copy);
}

CString::~CString()
{
    Empty();
}

void CString::Empty() noexcept
{
    if (m_nCapacity != 0)
        std::free(m_pData);
    m_pData = s_empty;
    m_nLength = 0;
    m_nCapacity = 0;
}

void CString::AssignRange(const char* text, std::size_t length)
{
    Reserve(length);
    if (length != 0)
        std::memcpy(m_pData, text, length);
    m_nLength = length;
    m_pData[m_nLength] = '\0';
}

void CString::Reserve(std::size_t capacity)
{
    if (capacity <= m_nCapacity)
        return;
    if (capacity >= static_cast<std::size_t>(PTRDIFF_MAX))
        throw std::bad_alloc();
    // realloc lets the allocator move large blocks by remapping pages instead of copying them,
    // so a page document of hundreds of megabytes grows without a second copy in memory.
    void* grown = std::realloc(m_nCapacity != 0 ? m_pData : nullptr, capacity + 1);
    if (grown == nullptr)
        throw std::bad_alloc();
    m_pData = static_cast<char*>(grown);
    AdviseHugePages(m_pData, capacity + 1);
    if (m_nCapacity == 0)
        m_pData[0] = '\0';
    m_nCapacity = capacity;
}

void CString::Preallocate(Index length)
{
    if (length > 0)
        Reserve(static_cast<std::size_t>(length));
}

char* CString::GetBufferSetLength(Index newLength)
{
    const std::size_t length = newLength > 0 ? static_cast<std::size_t>(newLength) : 0;
    if (length > m_nCapacity)
        Reserve(std::max(length, m_nCapacity + m_nCapacity / 2 + 16));
    if (m_nCapacity == 0)
        return m_pData;  // the shared empty buffer: nothing may be written, and nothing can be
    m_nLength = length;
    m_pData[m_nLength] = '\0';
    return m_pData;
}

CString& CString::Append(std::string_view text)
{
    const std::size_t needed = m_nLength + text.size();
    if (needed > m_nCapacity) {
        // The text may lie inside this string, which growing can move.
        const bool inside = text.data() >= m_pData && text.data() < m_pData + m_nLength;
        const std::size_t offset = inside ? static_cast<std::size_t>(text.data() - m_pData) : 0;
        // Growth by half again: amortised appends, and less reserved beyond the end than doubling.
        Reserve(std::max(needed, m_nCapacity + m_nCapacity / 2 + 16));
        if (inside)
            text = {m_pData + offset, text.size()};
    }
    if (!text.empty())
        std::memcpy(m_pData + m_nLength, text.data(), text.size());
    m_nLength = needed;
    m_pData[m_nLength] = '\0';
    return *this;
}

CString operator+(std::string_view left, const CString& right)
{
    CString result;
    result.Reserve(left.size() + right.m_nLength);
    result.Append(left);
    result.Append(right.View());
    return result;
}

CString::Index CString::Find(std::string_view text, Index start) const noexcept
{
    if (start < 0)
        start = 0;
    if (static_cast<std::size_t>(start) > m_nLength)
        return -1;
    const std::size_t at = View().find(text, static_cast<std::size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<Index>(at);
}

CString::Index CString::Find(char character, Index start) const noexcept
{
    return Find(std::string_view(&character, 1), start);
}

CString CString::Mid(Index first, Index count) const
{
    const std::size_t begin = Clamp(first, m_nLength);
    return CString(View().substr(begin, Clamp(count, m_nLength - begin)));
}

CString CString::Mid(Index first) const
{
    return CString(View().substr(Clamp(first, m_nLength)));
}

CString CString::Left(Index count) const
{
    return CString(View().substr(0, Clamp(count, m_nLength)));
}

CString CString::Right(Index count) const
{
    const std::size_t length = Clamp(count, m_nLength);
    return CString(View().substr(m_nLength - length));
}

CString::Index CString::Replace(std::string_view oldText, std::string_view newText)
{
    if (oldText.empty())
        return 0;
    const std::string_view source = View();
    std::size_t at = source.find(oldText);
    if (at == std::string_view::npos)
        return 0;
    // Built into a fresh string, so that neither argument can be a view that the change breaks.
    CString result;
    result.Reserve(m_nLength + (newText.size() > oldText.size() ? newText.size() - oldText.size() : 0));
    Index replaced = 0;
    std::size_t from = 0;
    for (; at != std::string_view::npos; at = source.find(oldText, from)) {
        result.Append(source.substr(from, at - from));
        result.Append(newText);
        from = at + oldText.size();
        ++replaced;
    }
    result.Append(source.substr(from));
    *this = std::move(result);
    return replaced;
}

CString::Index CString::Remove(char character) noexcept
{
    char* end = std::remove(m_pData, m_pData + m_nLength, character);
    const auto removed = static_cast<Index>(m_pData + m_nLength - end);
    m_nLength = static_cast<std::size_t>(end - m_pData);
    if (m_nCapacity != 0)
        m_pData[m_nLength] = '\0';
    return removed;
}

namespace {

using format_detail::Argument;
using format_detail::Directive;
using format_detail::Kind;

// Where a format is filled: on the stack while the result is short, as nearly all are, so that
// formatting into an existing string costs no allocation.
class FormatBuffer {
public:
    void Append(std::string_view text)
    {
        if (m_spill.empty() && m_used + text.size() <= sizeof m_small) {
            std::memcpy(m_small + m_used, text.data(), text.size());
            m_used += text.size();
            return;
        }
        if (m_spill.empty())
            m_spill.assign(m_small, m_used);
        m_spill.append(text);
    }
    [[nodiscard]] std::string_view View() const
    {
        return m_spill.empty() ? std::string_view(m_small, m_used) : std::string_view(m_spill);
    }

private:
    char m_small[256];
    std::size_t m_used = 0;
    std::string m_spill;
};

void AppendPadded(FormatBuffer& out, std::string_view text, const Directive& directive)
{
    const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
    const std::string_view padding = "                ";
    auto pad = [&] {
        for (std::size_t n = text.size(); n < width; n += padding.size())
            out.Append(padding.substr(0, std::min(padding.size(), width - n)));
    };
    if (!directive.leftAlign)
        pad();
    out.Append(text);
    if (directive.leftAlign)
        pad();
}

// Formats one number through snprintf with a directive rebuilt from the parsed one, so that
// the length modifier always matches the value that is passed.
template <class T> void AppendNumber(FormatBuffer& out, const Directive& directive, const char* length, T value)
{
    std::string printfDirective = "%";
    printfDirective += directive.flags;
    if (directive.width >= 0)
        printfDirective += std::to_string(directive.width);
    if (directive.precision >= 0) {
        printfDirective += '.';
        printfDirective += std::to_string(directive.precision);
    }
    printfDirective += length;
    printfDirective += directive.conversion;
    char small[128];
    const int needed = std::snprintf(small, sizeof small, printfDirective.c_str(), value);
    if (needed < 0)
        return;
    if (static_cast<std::size_t>(needed) < sizeof small) {
        out.Append({small, static_cast<std::size_t>(needed)});
        return;
    }
    std::string large(static_cast<std::size_t>(needed) + 1, '\0');
    std::snprintf(large.data(), large.size(), printfDirective.c_str(), value);
    out.Append({large.data(), static_cast<std::size_t>(needed)});
}

void AppendInteger(FormatBuffer& out, const Directive& directive, const Argument& arg)
{
    const bool plain = directive.flags.empty() && directive.width < 0 && directive.precision < 0;
    const bool isChar = arg.kind == Kind::Character;
    if (plain && (directive.conversion == 'd' || directive.conversion == 'i')) {
        // The common case ("Row %d"), without the cost of a general printf.
        char digits[24];
        const auto result = isChar ? std::to_chars(digits, digits + sizeof digits, static_cast<int>(arg.character))
            : arg.isSigned         ? std::to_chars(digits, digits + sizeof digits, arg.integer)
                                   : std::to_chars(digits, digits + sizeof digits, arg.unsignedInteger);
        out.Append({digits, static_cast<std::size_t>(result.ptr - digits)});
        return;
    }
    const bool signedConversion = directive.conversion == 'd' || directive.conversion == 'i';
    if (isChar)
        AppendNumber(out, directive, "", static_cast<int>(arg.character));
    else if (signedConversion)
        AppendNumber(out, directive, "ll", arg.isSigned ? arg.integer : static_cast<long long>(arg.unsignedInteger));
    else if (arg.isSigned && std::max(arg.size, sizeof(int)) < sizeof(long long))
        // printf reads a negative int under "%x" as the unsigned int of the same bits (narrower
        // types are promoted to int first), not as the wider unsigned long long.
        AppendNumber(out, directive, "", static_cast<unsigned>(arg.integer));
    else
        AppendNumber(
            out, directive, "ll", arg.isSigned ? static_cast<unsigned long long>(arg.integer) : arg.unsignedInteger);
}

void AppendArgument(FormatBuffer& out, const Directive& directive, const Argument& arg)
{
    switch (directive.conversion) {
    case 's': {
        std::string_view text = arg.text;
        if (directive.precision >= 0)
            text = text.substr(0, static_cast<std::size_t>(directive.precision));
        AppendPadded(out, text, directive);
        break;
    }
    case 'c': {
        const char character = arg.kind == Kind::Character ? arg.character : static_cast<char>(arg.integer);
        AppendPadded(out, {&character, 1}, directive);
        break;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // A double printed as a long double reads differently under "%a" ("0x8p-3" for 1.0).
        if (arg.size == sizeof(long double))
            AppendNumber(out, directive, "L", arg.floating);
        else
            AppendNumber(out, directive, "", static_cast<double>(arg.floating));
        break;
    default:
        AppendInteger(out, directive, arg);
        break;
    }
}

}  // namespace

void CString::FormatPacked(std::string_view format, const Argument* args)
{
    FormatBuffer out;
    std::size_t from = 0;
    for (std::size_t at = format.find('%'); at != std::string_view::npos; at = format.find('%', from)) {
        out.Append(format.substr(from, at - from));
        if (at + 1 < format.size() && format[at + 1] == '%') {
            out.Append("%");
            from = at + 2;
            continue;
        }
        Directive directive;
        // The format was checked when the program was built, so every directive parses.
        from = format_detail::ParseDirective(format, at, directive);
        AppendArgument(out, directive, *args++);
    }
    out.Append(format.substr(from));
    // Assigned only now, since an argument may be a view into this very string.
    *this = out.View();
}
