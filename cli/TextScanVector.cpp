// The block forms of TextScan.h, written once with Highway (its headers only) and compiled for
// each instruction set it targets (SSSE3, SSE4, AVX2, AVX-512 on x86); the best one the processor
// can run is chosen at the first call, by the features each one's code was compiled for.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "TextScanVector.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include "InstructionSetChoice.h"
#include "TextScan.h"
#include "TextScanInstructionSets.h"

#if HWY_ARCH_X86
#include <cpuid.h>
#endif

#include <bit>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

HWY_BEFORE_NAMESPACE();
namespace text_scan::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// UTF-8 validation by table lookups on the nibbles of each byte and the one before it, after
// Keiser and Lemire, "Validating UTF-8 in less than one instruction per byte" (2021). Each table
// gives, for its nibble, the faults that the pair may be; a pair is at fault when all three
// tables agree on one.
constexpr std::uint8_t kTooShort = 1 << 0;   // a lead byte, then no continuation byte
constexpr std::uint8_t kTooLong = 1 << 1;    // ASCII, then a continuation byte
constexpr std::uint8_t kOverlong3 = 1 << 2;  // E0 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;   // past U+10FFFF
constexpr std::uint8_t kSurrogate = 1 << 4;  // ED A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;  // C0 or C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;  // F0 80..8F
constexpr std::uint8_t kTwoConts = 1 << 7;   // a continuation byte after another: allowed only in longer forms
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

alignas(16) constexpr std::uint8_t kFirstHigh[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,  // ASCII
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,                                      // continuation
    kTooShort | kOverlong2,                                                          // C0..CF
    kTooShort,                                                                       // D0..DF
    kTooShort | kOverlong3 | kSurrogate,                                             // E0..EF
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,                              // F0..FF
};
alignas(16) constexpr std::uint8_t kFirstLow[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,
    kCarry | kOverlong2,
    kCarry,
    kCarry,
    kCarry | kTooLarge,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
};
alignas(16) constexpr std::uint8_t kSecondHigh[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,  // ASCII
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,             // 80..8F
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                              // 90..9F
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                              // A0..AF
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                              // B0..BF
    kTooShort, kTooShort, kTooShort, kTooShort,                                              // leads
};

constexpr std::size_t kBlock = 64;

// The faults of the bytes at `at`, given the three bytes before each: not zero when any.
template <class D> hn::Vec<D> Faults(D d, const std::uint8_t* at)
{
    const auto input = hn::LoadU(d, at);
    const auto prev1 = hn::LoadU(d, at - 1);
    const auto prev2 = hn::LoadU(d, at - 2);
    const auto prev3 = hn::LoadU(d, at - 3);
    const auto low = hn::Set(d, 0x0F);
    const auto firstHigh = hn::TableLookupBytes(hn::LoadDup128(d, kFirstHigh), hn::ShiftRight<4>(prev1));
    const auto firstLow = hn::TableLookupBytes(hn::LoadDup128(d, kFirstLow), hn::And(prev1, low));
    const auto secondHigh = hn::TableLookupBytes(hn::LoadDup128(d, kSecondHigh), hn::ShiftRight<4>(input));
    const auto special = hn::And(hn::And(firstHigh, firstLow), secondHigh);
    // The third and fourth bytes of the longer forms must be continuation bytes, which the pair
    // tables flag as two in a row: that flag is expected there, and a fault anywhere else.
    const auto third = hn::SaturatedSub(prev2, hn::Set(d, 0xE0 - 0x80));
    const auto fourth = hn::SaturatedSub(prev3, hn::Set(d, 0xF0 - 0x80));
    const auto expected = hn::And(hn::Or(third, fourth), hn::Set(d, 0x80));
    return hn::Xor(expected, special);
}

// Whether the block of `kBlock` bytes at `at` is free of faults.
template <class D> bool BlockWellFormed(D d, const std::uint8_t* at)
{
    const std::size_t lanes = hn::Lanes(d);
    auto faults = hn::Zero(d);
    for (std::size_t i = 0; i < kBlock; i += lanes)
        faults = hn::Or(faults, Faults(d, at + i));
    return hn::AllFalse(d, hn::Ne(faults, hn::Zero(d)));
}

}  // namespace

std::size_t WellFormedStartBlocks(const std::uint8_t* data, std::size_t size)
{
    const hn::ScalableTag<std::uint8_t> d;
    // The tables take whole 16-byte blocks; a target of fewer lanes leaves it all to the plain reading.
    if (size < kBlock || hn::Lanes(d) < 16 || hn::Lanes(d) > kBlock)
        return 0;
    // The first block is read from a copy behind three bytes of ASCII, which stand for the start.
    alignas(64) std::uint8_t first[kBlock + 16] = {};
    std::memcpy(first + 16, data, kBlock);
    std::size_t good = 0;
    if (BlockWellFormed(d, first + 16)) {
        good = kBlock;
        while (good + kBlock <= size && BlockWellFormed(d, data + good))
            good += kBlock;
    }
    // Every byte before `good` is in place, but the last character may go on past it: it is
    // left to the reading a character at a time, which reads it whole.
    std::size_t start = good;
    for (int back = 0; back < 3 && start > 0 && (data[start - 1] & 0xC0) == 0x80; ++back)
        --start;
    if (start > 0 && data[start - 1] >= 0xC0)
        --start;
    return start;
}

namespace {

// The bytes that escaping changes below 0x80 (the controls other than TAB and LF, & < > " # and
// DEL), found by their two nibbles: a byte is one when the tables of its high and its low nibble
// share a bit. Each bit stands for a row of the ASCII table and the low nibbles it takes there.
constexpr std::uint8_t kRow0 = 1 << 0;  // 00..0F but TAB and LF
constexpr std::uint8_t kRow1 = 1 << 1;  // 10..1F
constexpr std::uint8_t kRow2 = 1 << 2;  // " # &
constexpr std::uint8_t kRow3 = 1 << 3;  // < >
constexpr std::uint8_t kRow7 = 1 << 4;  // DEL
alignas(16) constexpr std::uint8_t kMarkupHigh[16] = {kRow0, kRow1, kRow2, kRow3, 0, 0, 0, kRow7};
alignas(16) constexpr std::uint8_t kMarkupLow[16] = {
    kRow0 | kRow1, kRow0 | kRow1,
    kRow0 | kRow1 | kRow2,  // "
    kRow0 | kRow1 | kRow2,  // #
    kRow0 | kRow1, kRow0 | kRow1,
    kRow0 | kRow1 | kRow2,  // &
    kRow0 | kRow1, kRow0 | kRow1,
    kRow1,  // TAB is kept
    kRow1,  // and LF
    kRow0 | kRow1,
    kRow0 | kRow1 | kRow3,  // <
    kRow0 | kRow1,
    kRow0 | kRow1 | kRow3,  // >
    kRow0 | kRow1 | kRow7,  // DEL
};

// The marks of the `lanes` bytes at `at`, which has three bytes more after them.
template <class D> hn::Mask<D> MarksOf(D d, const std::uint8_t* at)
{
    const auto splat = [d](std::uint8_t byte) { return hn::Set(d, byte); };
    const auto v0 = hn::LoadU(d, at);
    const auto high = hn::TableLookupBytes(hn::LoadDup128(d, kMarkupHigh), hn::ShiftRight<4>(v0));
    const auto low = hn::TableLookupBytes(hn::LoadDup128(d, kMarkupLow), hn::And(v0, splat(0x0F)));
    const auto ascii = hn::Ne(hn::And(high, low), hn::Zero(d));
    // Every longer form begins with C2, EF or a byte from F0 on: text without one, as most is
    // (the other scripts' letters included), has none.
    const auto leads
        = hn::Or(hn::Or(hn::Eq(v0, splat(0xC2)), hn::Eq(v0, splat(0xEF))), hn::Eq(hn::Max(v0, splat(0xF0)), v0));
    if (hn::AllFalse(d, leads))
        return ascii;
    const auto v1 = hn::LoadU(d, at + 1);
    const auto v2 = hn::LoadU(d, at + 2);
    const auto v3 = hn::LoadU(d, at + 3);
    // Well-formed text: C2, EF and F0 to F4 begin a sequence wherever they stand.
    const auto c1 = hn::And(hn::Eq(v0, splat(0xC2)), hn::Eq(hn::Min(v1, splat(0x9F)), v1));
    const auto fdd0 = hn::And(hn::And(hn::Eq(v0, splat(0xEF)), hn::Eq(v1, splat(0xB7))),
        hn::And(hn::Eq(hn::Min(v2, splat(0xAF)), v2), hn::Eq(hn::Max(v2, splat(0x90)), v2)));
    const auto endOfPlane = hn::Eq(hn::Or(v2, splat(0x01)), splat(0xBF));
    const auto fffe = hn::And(hn::And(hn::Eq(v0, splat(0xEF)), hn::Eq(v1, splat(0xBF))), endOfPlane);
    const auto fourByte
        = hn::And(hn::And(hn::Eq(hn::Max(v0, splat(0xF0)), v0), hn::Eq(hn::And(v1, splat(0x0F)), splat(0x0F))),
            hn::And(hn::Eq(v2, splat(0xBF)), hn::Eq(hn::Or(v3, splat(0x01)), splat(0xBF))));
    return hn::Or(ascii, hn::Or(hn::Or(c1, fdd0), hn::Or(fffe, fourByte)));
}

}  // namespace

void MarkBlocks(const std::uint8_t* data, std::size_t size, std::uint64_t* marks)
{
    if (size == 0)
        return;  // no marks, whose storage may be none
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    auto* const bits = reinterpret_cast<std::uint8_t*>(marks);
    const std::size_t markBytes = text_scan::MarkWords(size) * 8;
    std::size_t i = 0;
    if (lanes % 8 == 0 && lanes <= HWY_MAX_BYTES) {
        // Whole vectors while each has the three bytes after it to read, for the longer forms.
        for (; i + lanes + 3 <= size; i += lanes)
            hn::StoreMaskBits(d, MarksOf(d, data + i), bits + i / 8);
        std::memset(bits + i / 8, 0, markBytes - i / 8);
        // The rest (a short field is all rest) from a copy padded with FF, a byte that is never
        // marked and completes no form: two vectors at most, each stored into the word of its
        // first byte.
        alignas(64) std::uint8_t rest[2 * HWY_MAX_BYTES + 3];
        std::memset(rest, 0xFF, 2 * lanes + 3);
        std::memcpy(rest, data + i, size - i);
        for (std::size_t from = 0; i + from < size; from += lanes)
            hn::StoreMaskBits(d, MarksOf(d, rest + from), bits + (i + from) / 8);
        return;
    }
    std::memset(bits, 0, markBytes);
    const auto at = [&](std::size_t k) -> unsigned { return k < size ? data[k] : 0u; };
    for (; i < size; ++i) {
        const unsigned c = data[i];
        const bool found = (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || c == '&' || c == '<' || c == '>'
            || c == '"' || c == '#' || (c == 0xC2 && i + 1 < size && at(i + 1) <= 0x9F)
            || (c == 0xEF && at(i + 1) == 0xB7 && at(i + 2) >= 0x90 && at(i + 2) <= 0xAF)
            || (c == 0xEF && at(i + 1) == 0xBF && (at(i + 2) | 1) == 0xBF)
            || (c >= 0xF0 && (at(i + 1) & 0x0F) == 0x0F && at(i + 2) == 0xBF && (at(i + 3) | 1) == 0xBF);
        if (found)
            marks[i / 64] |= std::uint64_t{1} << (i % 64);
    }
}

void MarkStructureBlocks(const std::uint8_t* data, std::size_t size, std::uint8_t delimiter, std::uint64_t* fieldEnds,
    std::uint64_t* quotedStops)
{
    if (size == 0)
        return;
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t markBytes = text_scan::MarkWords(size) * 8;
    auto* const ends = reinterpret_cast<std::uint8_t*>(fieldEnds);
    auto* const stops = reinterpret_cast<std::uint8_t*>(quotedStops);
    std::size_t i = 0;
    if (lanes % 8 == 0) {
        const auto lineBreak
            = [d](hn::Vec<decltype(d)> v) { return hn::Or(hn::Eq(v, hn::Set(d, '\r')), hn::Eq(v, hn::Set(d, '\n'))); };
        for (; i + lanes <= size; i += lanes) {
            const auto v = hn::LoadU(d, data + i);
            const auto breaks = lineBreak(v);
            hn::StoreMaskBits(d, hn::Or(breaks, hn::Eq(v, hn::Set(d, delimiter))), ends + i / 8);
            hn::StoreMaskBits(d, hn::Or(breaks, hn::Eq(v, hn::Set(d, '"'))), stops + i / 8);
        }
    }
    std::memset(ends + i / 8, 0, markBytes - i / 8);
    std::memset(stops + i / 8, 0, markBytes - i / 8);
    for (; i < size; ++i) {
        const std::uint8_t c = data[i];
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        if (c == delimiter || c == '\r' || c == '\n')
            fieldEnds[i / 64] |= bit;
        if (c == '"' || c == '\r' || c == '\n')
            quotedStops[i / 64] |= bit;
    }
}

}  // namespace text_scan::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace text_scan {
namespace {

#if HWY_ARCH_X86
// The processor features that a target's code may use, each with its test. GCC's tests of the AVX
// and AVX-512 features also ask the operating system (XGETBV) whether it saves the wider registers.
struct Feature {
    std::string_view name;
    bool (*present)();
};

#define QUORVEL_FEATURE(name)                                                                                          \
    Feature                                                                                                            \
    {                                                                                                                  \
        name, [] { return __builtin_cpu_supports(name) != 0; }                                                         \
    }
constexpr Feature kFeatures[] = {
    QUORVEL_FEATURE("sse2"),
    QUORVEL_FEATURE("ssse3"),
    QUORVEL_FEATURE("sse4.1"),
    QUORVEL_FEATURE("sse4.2"),
    QUORVEL_FEATURE("pclmul"),
    QUORVEL_FEATURE("aes"),
    QUORVEL_FEATURE("avx"),
    QUORVEL_FEATURE("avx2"),
    QUORVEL_FEATURE("bmi"),
    QUORVEL_FEATURE("bmi2"),
    QUORVEL_FEATURE("fma"),
    // Clang's test does not know this one: its CPUID bit, and the AVX registers' state as GCC's test asks.
    Feature{"f16c",
        [] {
            unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
            return __builtin_cpu_supports("avx") != 0 && __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0
                && (ecx & bit_F16C) != 0;
        }},
    QUORVEL_FEATURE("avx512f"),
    QUORVEL_FEATURE("avx512vl"),
    QUORVEL_FEATURE("avx512dq"),
    QUORVEL_FEATURE("avx512bw"),
};
#undef QUORVEL_FEATURE

constexpr const Feature* FindFeature(std::string_view name)
{
    for (const Feature& feature : kFeatures)
        if (feature.name == name)
            return &feature;
    return nullptr;
}

// Calls `each` with every name of a comma-separated list, as in a target attribute, until it
// returns false; returns whether none did.
template <class Each> constexpr bool EveryFeature(std::string_view list, Each each)
{
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (!each(list.substr(0, comma)))
            return false;
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return true;
}

// Every feature that Highway compiles a target's code for must be one that is tested for.
constexpr bool AllTestedFor(std::string_view list)
{
    return EveryFeature(list, [](std::string_view name) { return FindFeature(name) != nullptr; });
}

bool AllPresent(std::string_view list)
{
    __builtin_cpu_init();  // idempotent; needed when called before libgcc's own initializer
    return EveryFeature(list, [](std::string_view name) {
        const Feature* const feature = FindFeature(name);
        return feature != nullptr && feature->present();
    });
}

#else
bool AllPresent(std::string_view list)
{
    return list.empty();  // only the baseline is listed
}
#endif

// One instruction set's forms of the kernels, with the features its code was compiled for (all
// must be present to run it; none for the build's baseline).
struct InstructionSet {
    std::string_view name;
    std::string_view features;
    std::size_t (*wellFormedStart)(const std::uint8_t*, std::size_t);
    void (*mark)(const std::uint8_t*, std::size_t, std::uint64_t*);
    void (*markStructure)(const std::uint8_t*, std::size_t, std::uint8_t, std::uint64_t*, std::uint64_t*);
};

#define QUORVEL_INSTRUCTION_SET(name, features, target)                                                                \
    InstructionSet                                                                                                     \
    {                                                                                                                  \
        name, features, &target::WellFormedStartBlocks, &target::MarkBlocks, &target::MarkStructureBlocks              \
    }

#if HWY_ARCH_X86
static_assert(AllTestedFor(HWY_TARGET_STR_SSSE3) && AllTestedFor(HWY_TARGET_STR_SSE4)
        && AllTestedFor(HWY_TARGET_STR_AVX2) && AllTestedFor(HWY_TARGET_STR_AVX3),
    "a feature that Highway compiles for and that is not tested for");
// A target compiled but not listed below would never run: the list is to follow Highway's.
static_assert((HWY_TARGETS & ~(HWY_AVX3 | HWY_AVX2 | HWY_SSE4 | HWY_SSSE3 | HWY_STATIC_TARGET)) == 0,
    "an instruction set compiled for that the choice does not know");
#endif

InstructionSetChoice<InstructionSet>& Choice()
{
    static InstructionSetChoice<InstructionSet> choice = [] {
        // Best first. The build's baseline (Highway's static target) is compiled without a target
        // attribute, for the processors the whole program needs; it comes last, as the one that is
        // always there.
        static const InstructionSet compiled[] = {
#if HWY_ARCH_X86
#if (HWY_TARGETS & HWY_AVX3) && HWY_AVX3 != HWY_STATIC_TARGET
            QUORVEL_INSTRUCTION_SET("AVX3", HWY_TARGET_STR_AVX3, N_AVX3),
#endif
#if (HWY_TARGETS & HWY_AVX2) && HWY_AVX2 != HWY_STATIC_TARGET
            QUORVEL_INSTRUCTION_SET("AVX2", HWY_TARGET_STR_AVX2, N_AVX2),
#endif
#if (HWY_TARGETS & HWY_SSE4) && HWY_SSE4 != HWY_STATIC_TARGET
            QUORVEL_INSTRUCTION_SET("SSE4", HWY_TARGET_STR_SSE4, N_SSE4),
#endif
#if (HWY_TARGETS & HWY_SSSE3) && HWY_SSSE3 != HWY_STATIC_TARGET
            QUORVEL_INSTRUCTION_SET("SSSE3", HWY_TARGET_STR_SSSE3, N_SSSE3),
#endif
#endif
            QUORVEL_INSTRUCTION_SET(hwy::TargetName(HWY_STATIC_TARGET), "", HWY_NAMESPACE),
        };
        std::vector<const InstructionSet*> usable;
        for (const InstructionSet& set : compiled)
            if (AllPresent(set.features))
                usable.push_back(&set);
        return InstructionSetChoice<InstructionSet>(std::move(usable));
    }();
    return choice;
}
#undef QUORVEL_INSTRUCTION_SET

const InstructionSet& Chosen() noexcept
{
    return Choice().InUse();
}

}  // namespace

std::vector<std::string_view> UsableInstructionSets()
{
    return Choice().Names();
}

std::string_view InstructionSetInUse() noexcept
{
    return Chosen().name;
}

bool UseInstructionSet(std::string_view name) noexcept
{
    return Choice().Use(name);
}

std::size_t WellFormedStart(std::string_view bytes) noexcept
{
    return Chosen().wellFormedStart(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void MarkBytesToLookAt(std::string_view utf8, std::uint64_t* marks) noexcept
{
    Chosen().mark(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), marks);
}

void MarkStructure(std::string_view text, char delimiter, std::uint64_t* fieldEnds, std::uint64_t* quotedStops) noexcept
{
    Chosen().markStructure(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
        static_cast<std::uint8_t>(delimiter), fieldEnds, quotedStops);
}

}  // namespace text_scan
#endif
