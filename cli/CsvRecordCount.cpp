#include "CsvRecordCount.h"

#include "InstructionSetChoice.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// A form for processors with AVX-512, chosen as the program starts; not for 64-bit Windows, where
// GCC does not align the stack for vectors wider than 16 bytes.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
#include <immintrin.h>
#define QUORVEL_WIDE_COUNT 1
#endif

namespace {

constexpr std::size_t kBlock = 64;

// Where, in a block of 64 bytes, the bytes are that end an unquoted field (the delimiter, LF, CR)
// and those that stop a quoted one (the quote, LF, CR): one bit a byte, the first byte lowest.
struct BlockStops {
    std::uint64_t unquoted = 0;
    std::uint64_t quoted = 0;
    std::uint64_t lineFeeds = 0;
};

#if defined(__SSE2__)
BlockStops FindStops(const char* block, char delimiter)
{
    const __m128i delimiters = _mm_set1_epi8(delimiter);
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const __m128i returns = _mm_set1_epi8('\r');
    BlockStops stops;
    for (std::size_t lane = 0; lane < kBlock / 16; ++lane) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + lane * 16));
        const __m128i isLineFeed = _mm_cmpeq_epi8(bytes, lineFeeds);
        const __m128i lineEnds = _mm_or_si128(isLineFeed, _mm_cmpeq_epi8(bytes, returns));
        const auto unquoted
            = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(lineEnds, _mm_cmpeq_epi8(bytes, delimiters))));
        const auto quoted
            = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(lineEnds, _mm_cmpeq_epi8(bytes, quotes))));
        stops.unquoted |= std::uint64_t{unquoted} << (lane * 16);
        stops.quoted |= std::uint64_t{quoted} << (lane * 16);
        stops.lineFeeds |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(isLineFeed))} << (lane * 16);
    }
    return stops;
}
#else
// Eight bytes at a time: the high bit of each byte of `word` that equals `byte`, exactly.
constexpr std::uint64_t Equal(std::uint64_t word, unsigned char byte)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = word ^ (0x0101010101010101ull * byte);
    return ~(((x & kLow7) + kLow7) | x) & ~kLow7;
}

// The high bits of the eight bytes, as eight bits (the first byte lowest).
constexpr std::uint64_t Gather(std::uint64_t highs)
{
    return ((highs >> 7) * 0x0102040810204080ull) >> 56;
}

BlockStops FindStops(const char* block, char delimiter)
{
    BlockStops stops;
    for (std::size_t at = 0; at < kBlock; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, block + at, sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        const std::uint64_t lineFeeds = Equal(word, '\n');
        const std::uint64_t lineEnds = lineFeeds | Equal(word, '\r');
        stops.unquoted |= Gather(lineEnds | Equal(word, static_cast<unsigned char>(delimiter))) << at;
        stops.quoted |= Gather(lineEnds | Equal(word, '"')) << at;
        stops.lineFeeds |= Gather(lineFeeds) << at;
    }
    return stops;
}
#endif

// Bit i: the xor of bits 0 to i of `bits`.
inline std::uint64_t PrefixXor(std::uint64_t bits)
{
    for (int shift = 1; shift < 64; shift *= 2)
        bits ^= bits << shift;
    return bits;
}

#if defined(QUORVEL_WIDE_COUNT)
// The same, in one carry-less multiplication by all ones.
__attribute__((target("pclmul"))) inline std::uint64_t PrefixXorWide(std::uint64_t bits)
{
    const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

// The stops of a block, the 64 bytes compared at once, for a processor with AVX-512 for bytes.
__attribute__((target("avx512f,avx512bw"))) inline BlockStops FindStopsWide(const char* block, char delimiter)
{
    const __m512i bytes = _mm512_loadu_si512(block);
    const std::uint64_t lineFeeds = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
    const std::uint64_t lineEnds = lineFeeds | _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r'));
    return {lineEnds | _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(delimiter)),
        lineEnds | _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('"')), lineFeeds};
}
#endif

// The stops of a chunk, found a block at a time (by `Find`) as the reading reaches it.
template <BlockStops (*Find)(const char*, char), std::uint64_t (*Prefix)(std::uint64_t)> class Stops {
public:
    Stops(const char* begin, const char* end, char delimiter)
        : m_begin(begin)
        , m_end(end)
        , m_delimiter(delimiter)
    { }

    /// The first delimiter, LF or CR at or after `at`, or the end.
    const char* Unquoted(const char* at) { return Next<&BlockStops::unquoted>(at); }
    /// The first quote, LF or CR at or after `at`, or the end.
    const char* Quoted(const char* at) { return Next<&BlockStops::quoted>(at); }

    /// The rest of the block that `at` lies in, when it holds no quote, no CR and no empty line:
    /// its delimiters and line feeds from `at` on (bit 0 for `at`) and its length; else false.
    bool PlainRun(const char* at, std::uint64_t& delimiters, std::uint64_t& lineFeeds, std::size_t& length)
    {
        const auto offset = static_cast<std::size_t>(at - m_begin);
        const char* const block = m_begin + (offset & ~(kBlock - 1));
        if (block != m_block)
            Load(block);
        const std::size_t skip = offset & (kBlock - 1);
        if ((m_special >> skip) != 0)
            return false;
        delimiters = (m_stops.unquoted & ~(m_stops.unquoted & m_stops.quoted)) >> skip;
        lineFeeds = m_stops.lineFeeds >> skip;
        length = std::min<std::size_t>(kBlock - skip, static_cast<std::size_t>(m_end - at));
        return true;
    }

    /// The quotes, delimiters, LFs and CRs of the 64 bytes from `block` on, which lie in the chunk.
    void Marks(const char* block, std::uint64_t& quotes, std::uint64_t& delimiters, std::uint64_t& lineFeeds,
        std::uint64_t& returns) const
    {
        const BlockStops stops = Find(block, m_delimiter);
        const std::uint64_t lineEnds = stops.unquoted & stops.quoted;
        quotes = stops.quoted & ~stops.unquoted;
        delimiters = stops.unquoted & ~stops.quoted;
        lineFeeds = stops.lineFeeds;
        returns = lineEnds & ~stops.lineFeeds;
    }

    /// Bit i: the xor of bits 0 to i of `bits`.
    static std::uint64_t PrefixXor(std::uint64_t bits) { return Prefix(bits); }

private:
    template <std::uint64_t BlockStops::*Kind> const char* Next(const char* at)
    {
        while (at < m_end) {
            const auto offset = static_cast<std::size_t>(at - m_begin);
            const char* const block = m_begin + (offset & ~(kBlock - 1));
            if (block != m_block)
                Load(block);
            const std::uint64_t bits = m_stops.*Kind >> (offset & (kBlock - 1));
            if (bits != 0)
                return at + std::countr_zero(bits);
            at = block + kBlock;
        }
        return m_end;
    }

    void Load(const char* block)
    {
        m_block = block;
        const auto left = static_cast<std::size_t>(m_end - block);
        if (left >= kBlock) {
            m_stops = Find(block, m_delimiter);
            FindSpecial();
            return;
        }
        // The end of the chunk: the bytes past it are no stops.
        char last[kBlock] = {};
        std::memcpy(last, block, left);
        m_stops = Find(last, m_delimiter);
        const std::uint64_t inside = (std::uint64_t{1} << left) - 1;
        m_stops.unquoted &= inside;
        m_stops.quoted &= inside;
        m_stops.lineFeeds &= inside;
        FindSpecial();
    }

    // What a plain run may not hold: quotes, CRs, and LFs right after an LF (empty lines).
    void FindSpecial()
    {
        const std::uint64_t lineEnds = m_stops.unquoted & m_stops.quoted;
        m_special = (m_stops.quoted & ~m_stops.unquoted) | (lineEnds & ~m_stops.lineFeeds)
            | (m_stops.lineFeeds & (m_stops.lineFeeds << 1));
    }

    const char* m_begin;
    const char* m_end;
    char m_delimiter;
    const char* m_block = nullptr;
    BlockStops m_stops;
    std::uint64_t m_special = 0;
};

}  // namespace

CsvRecordCount::CsvRecordCount(Sink sink, char delimiter, std::uint64_t firstLine)
    : m_machine(Counting(std::move(sink)), delimiter, firstLine)
{ }

#if defined(QUORVEL_WIDE_COUNT)
namespace {

// The count's whole reading of a chunk, made for a processor with AVX-512 for bytes, population
// counts and bit manipulation: everything it calls is made so inside it.
template <class Machine>
__attribute__((target("avx512f,avx512bw,pclmul,popcnt,bmi,bmi2,lzcnt"), flatten)) bool FeedWide(
    Machine& machine, std::string_view chunk)
{
    Stops<FindStopsWide, PrefixXorWide> stops(chunk.data(), chunk.data() + chunk.size(), machine.GetDelimiter());
    return machine.Feed(chunk.data(), chunk.data() + chunk.size(), stops);
}

}  // namespace
#endif

namespace {

// The forms of the count's reading: the wide one first where it was built and the processor can
// run it, then the build's baseline.
struct CountForm {
    std::string_view name;
    bool wide;
};
constexpr CountForm kWideForm{"AVX-512", true};
constexpr CountForm kBaselineForm{"baseline", false};

InstructionSetChoice<CountForm>& Choice()
{
    static InstructionSetChoice<CountForm> choice = [] {
        std::vector<const CountForm*> usable;
#if defined(QUORVEL_WIDE_COUNT)
        if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("popcnt")
            && __builtin_cpu_supports("bmi2"))
            usable.push_back(&kWideForm);
#endif
        usable.push_back(&kBaselineForm);
        return InstructionSetChoice<CountForm>(std::move(usable));
    }();
    return choice;
}

}  // namespace

namespace csv_record_count {

std::vector<std::string_view> UsableInstructionSets()
{
    return Choice().Names();
}

std::string_view InstructionSetInUse() noexcept
{
    return Choice().InUse().name;
}

bool UseInstructionSet(std::string_view name) noexcept
{
    return Choice().Use(name);
}

}  // namespace csv_record_count

bool CsvRecordCount::Feed(std::string_view chunk)
{
#if defined(QUORVEL_WIDE_COUNT)
    if (Choice().InUse().wide)
        return FeedWide(m_machine, chunk);
#endif
    Stops<FindStops, PrefixXor> stops(chunk.data(), chunk.data() + chunk.size(), m_machine.GetDelimiter());
    return m_machine.Feed(chunk.data(), chunk.data() + chunk.size(), stops);
}

bool CsvRecordCount::Finish()
{
    return m_machine.Finish();
}
