// Latin1Vector on x86-64: a block form for processors with AVX-512 and its byte compress (VBMI2),
// chosen at the first call; elsewhere the conversion a sequence at a time. The block form is
// written with the instructions themselves: it is made of expanding and compressing bytes and
// double words in registers, which the Highway of this system (1.0) offers for no target but one
// that it does not build by default, and expanding for none.
#include "Latin1Vector.h"

#include "InstructionSetChoice.h"
#include "Latin1Plain.h"
#include "QuorvelWriter.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// GCC 12 takes the "undefined" vectors inside its own intrinsics for uninitialized ones.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace latin1_vector {
namespace {

#define QUORVEL_BLOCK_FEATURES "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt"

constexpr std::size_t kBlock = 64;
constexpr std::uint32_t kFormTableSize = 0x10000;

// The conversion of [at, to) a sequence at a time, where `to` is the end of the text or an ASCII
// byte: no sequence stands across it, so the piece converts as it does within the whole text.
char* ConvertPiece(char* out, const unsigned char* at, const unsigned char* to)
{
    return QuorvelWriter::ConvertForClassicPage(
        out, {reinterpret_cast<const char*>(at), static_cast<std::size_t>(to - at)});
}

#define QUORVEL_BLOCK_CODE __attribute__((target(QUORVEL_BLOCK_FEATURES), always_inline)) inline

// The lowest `count` bits (all of them from 64 to 255), with no branch.
QUORVEL_BLOCK_CODE std::uint64_t FirstBits(std::size_t count)
{
    return _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count));
}

// The lesser of two sizes, written here: the block form's own code is not instrumented by the
// address sanitizer, and a library function called from it would read its locals as if they were
// outside their scope.
QUORVEL_BLOCK_CODE std::size_t Least(std::size_t a, std::size_t b)
{
    return a < b ? a : b;
}

QUORVEL_BLOCK_CODE __m512i Splat8(unsigned char byte)
{
    return _mm512_set1_epi8(static_cast<char>(byte));
}

// The forms of every code point below U+10000, first byte lowest, each as the generator's own
// conversion writes that character: one byte for U+00A0 to U+00FF, "&#65533;" for a C1 control,
// else "&#" with three to five digits and ";". Zeros for ASCII and the surrogates, which the block
// form takes for no character. Every byte of a form is not zero, and the bytes after it are: what
// a form takes is found by that alone. Made at the first block that needs them: a table of
// 512 KiB, read by a gather of eight forms at a time, is faster than working the digits out in
// the block.
const std::uint64_t* FormTable()
{
    static const std::unique_ptr<std::uint64_t[]> table = [] {
        auto forms = std::make_unique<std::uint64_t[]>(kFormTableSize);
        for (std::uint32_t codePoint = 0x80; codePoint < kFormTableSize; ++codePoint) {
            if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
                continue;
            const bool twoBytes = codePoint < 0x800;
            const char utf8[3] = {
                static_cast<char>(twoBytes ? 0xC0 | codePoint >> 6 : 0xE0 | codePoint >> 12),
                static_cast<char>(0x80 | ((twoBytes ? codePoint : codePoint >> 6) & 0x3F)),
                static_cast<char>(0x80 | (codePoint & 0x3F)),
            };
            char form[sizeof utf8 * QuorvelWriter::kMostConvertedBytesPerByte] = {};
            const char* const end = QuorvelWriter::ConvertForClassicPage(form, {utf8, twoBytes ? 2u : 3u});
            std::memcpy(&forms[codePoint], form, std::min(static_cast<std::size_t>(end - form), sizeof forms[0]));
        }
        return forms;
    }();
    return table.get();
}

// The code points of the characters whose first bytes are `lead`, `second` and `third`, 32 at
// once in 16-bit lanes: of two bytes where the lead is below E0, else of three.
QUORVEL_BLOCK_CODE __m512i CodePoints(__m256i lead, __m256i second, __m256i third)
{
    const __m512i lead16 = _mm512_cvtepu8_epi16(lead);
    const __m512i low6Second = _mm512_and_si512(_mm512_cvtepu8_epi16(second), _mm512_set1_epi16(0x3F));
    const __m512i low6Third = _mm512_and_si512(_mm512_cvtepu8_epi16(third), _mm512_set1_epi16(0x3F));
    const __mmask32 twoBytes = _mm512_cmplt_epu16_mask(lead16, _mm512_set1_epi16(0xE0));
    const __m512i ofTwo
        = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(lead16, _mm512_set1_epi16(0x1F)), 6), low6Second);
    // The lead's four bits of a three-byte character are what a 16-bit shift by 12 keeps of it.
    constexpr int kAnyOfThree = 0xFE;
    const __m512i ofThree = _mm512_ternarylogic_epi32(
        _mm512_slli_epi16(lead16, 12), _mm512_slli_epi16(low6Second, 6), low6Third, kAnyOfThree);
    return _mm512_mask_blend_epi16(twoBytes, ofThree, ofTwo);
}

// The forms (see `FormTable`) of the eight code points of `codePoints` from lane `8 * group` on.
template <int group> QUORVEL_BLOCK_CODE __m512i FormsOf(__m512i codePoints, const std::uint64_t* table)
{
    const __m256i index = _mm256_cvtepu16_epi32(_mm512_extracti32x4_epi32(codePoints, group));
    return _mm512_i32gather_epi64(index, table, sizeof(std::uint64_t));
}

// Stores the first `size` bytes of `bytes` at `out`, where `room` bytes may be written: the whole
// vector where they may, which is faster than a masked store.
QUORVEL_BLOCK_CODE void StoreFirst(char* out, __m512i bytes, std::size_t size, std::size_t room)
{
    if (room >= kBlock) [[likely]]
        _mm512_storeu_si512(out, bytes);
    else
        _mm512_mask_storeu_epi8(out, FirstBits(size), bytes);
}

// Where each quarter of a block went: its first byte written, and which bytes of its room of four
// bytes a byte were in use. What a place in the quarter became starts after the bytes in use of
// the rooms before it.
struct Quarters {
    char* start[4];
    std::uint64_t used[4];
};

// The quarter of a block from byte `shift` on (its bytes `sixteen`): each byte's room of four, with
// ASCII in its first byte and the halves of the forms (from the row `forms`) where `halves` says,
// compressed to the bytes in use, which `used` is set to.
QUORVEL_BLOCK_CODE char* ConvertQuarter(char* out, __m128i sixteen, const __m512i* forms, std::uint64_t halves,
    std::uint64_t ascii, unsigned shift, std::size_t writable, std::uint64_t& usedHere)
{
    const __m512i lanes = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const auto taken = static_cast<unsigned>(std::popcount(halves & FirstBits(shift)));
    const __m512i index = _mm512_add_epi32(lanes, _mm512_set1_epi32(static_cast<int>(taken % 16)));
    const __m512i halvesFrom = _mm512_permutex2var_epi32(forms[taken / 16], index, forms[taken / 16 + 1]);
    const auto asciiHere = static_cast<__mmask16>(ascii >> shift);
    const __m512i room = _mm512_mask_expand_epi32(
        _mm512_maskz_cvtepu8_epi32(asciiHere, sixteen), static_cast<__mmask16>(halves >> shift), halvesFrom);
    // ASCII takes the first byte of its room, even a zero one; a form its bytes that are not zero.
    const std::uint64_t used
        = _mm512_test_epi8_mask(room, room) | _pdep_u64(static_cast<std::uint64_t>(asciiHere), 0x1111111111111111ull);
    usedHere = used;
    const auto size = static_cast<std::size_t>(std::popcount(used));
    StoreFirst(out, _mm512_maskz_compress_epi8(used, room), size, writable);
    return out + size;
}

// Converts the characters of the block at `in` that start before `end` (at most 64 bytes on,
// with `avail` bytes of text from `in`); they are ASCII and whole well-formed sequences of two
// and three bytes (`leads` marks where those start, `ascii` the ASCII bytes). Each byte of the
// block has four bytes of room in the 256 that it may become; a character of two or three bytes
// puts its form of up to eight in the room of its first two bytes. The room's bytes in use are
// then compressed together, a quarter of the block at a time.
QUORVEL_BLOCK_CODE char* ConvertCharacters(char* out, __m512i v, std::uint64_t leads, std::uint64_t ascii,
    std::size_t avail, std::size_t end, Quarters& quarters, const std::uint64_t* table)
{
    const auto count = static_cast<std::size_t>(std::popcount(leads));
    const __m512i bytes0 = _mm512_maskz_compress_epi8(leads, v);
    // The bytes after the leads, from the block itself: no lead here is its last byte, and one
    // that is the last but one starts a character of two bytes, whose third byte is not read.
    const __m512i bytes1 = _mm512_maskz_compress_epi8(leads << 1, v);
    const __m512i bytes2 = _mm512_maskz_compress_epi8(leads << 2, v);
    // Every character here has two bytes or more in the block, so a block holds 32 at most. Their
    // forms, eight to a vector, as a row of 32-bit halves; one vector more of zeros.
    const __m512i codePoints
        = CodePoints(_mm512_castsi512_si256(bytes0), _mm512_castsi512_si256(bytes1), _mm512_castsi512_si256(bytes2));
    const __m512i zero = _mm512_setzero_si512();
    __m512i forms[5] = {FormsOf<0>(codePoints, table), zero, zero, zero, zero};
    if (count > 8) {
        forms[1] = FormsOf<1>(codePoints, table);
        if (count > 16) {
            forms[2] = FormsOf<2>(codePoints, table);
            if (count > 24)
                forms[3] = FormsOf<3>(codePoints, table);
        }
    }
    const std::uint64_t halves = leads | (leads << 1);
    // The quarters that hold bytes of the block; the room that may be written after each.
    const auto writable = [avail](std::size_t shift) { return avail > shift ? 4 * (avail - shift) : 0; };
    quarters.start[0] = out;
    out = ConvertQuarter(out, _mm512_extracti32x4_epi32(v, 0), forms, halves, ascii, 0, writable(0), quarters.used[0]);
    if (end > 16) {
        quarters.start[1] = out;
        out = ConvertQuarter(
            out, _mm512_extracti32x4_epi32(v, 1), forms, halves, ascii, 16, writable(16), quarters.used[1]);
        if (end > 32) {
            quarters.start[2] = out;
            out = ConvertQuarter(
                out, _mm512_extracti32x4_epi32(v, 2), forms, halves, ascii, 32, writable(32), quarters.used[2]);
            if (end > 48) {
                quarters.start[3] = out;
                out = ConvertQuarter(
                    out, _mm512_extracti32x4_epi32(v, 3), forms, halves, ascii, 48, writable(48), quarters.used[3]);
            }
        }
    }
    return out;
}

// Reads up to 63 bytes past the text, within its page (see below): not the text's, so not a
// fault for the address sanitizer to report.
//
// With `eachText`, the texts that lie one after another in `utf8` end at `ends` (see
// `ConvertEachInto`): where a text ends is known at every byte but within a piece converted a
// sequence at a time, which must then hold no such end.
// (`ends`, `count` and `convertedEnds` are those of `ConvertEachInto` as plain pointers: nothing
// here may call code that the sanitizer instruments, see `Least`.)
template <bool eachText>
__attribute__((target(QUORVEL_BLOCK_FEATURES), no_sanitize("address"))) char* ConvertBlocks(char* out,
    const unsigned char* text, std::size_t size, const std::size_t* ends, std::size_t count,
    std::size_t* convertedEnds) noexcept
{
    char* const start = out;
    std::size_t next = 0;                  // the next of `ends`
    const std::uint64_t* table = nullptr;  // `FormTable()`, taken at the first block that needs it
    if constexpr (eachText) {
        // A text that starts with a continuation byte would make one character with the one before.
        for (std::size_t i = 0; i < count; ++i)
            if (ends[i] < size && (text[ends[i]] & 0xC0) == 0x80)
                return nullptr;
    }
    std::size_t at = 0;
    while (at < size) {
        if constexpr (eachText)  // each text that ends here ends where the output is now
            for (; next < count && ends[next] <= at; ++next)
                convertedEnds[next] = static_cast<std::size_t>(out - start);
        const std::size_t avail = size - at;
        // The block, with zeros past the text. Bytes past the text but
        // within its page can be read, and a whole load then a mask in the register is faster
        // than a masked load; near the end of a page only the text's own bytes are read.
        const std::uint64_t part0 = FirstBits(Least(avail, kBlock));
        const unsigned char* block = text + at;
        alignas(64) unsigned char copy[kBlock];
        if ((reinterpret_cast<std::uintptr_t>(block) & 4095) > 4096 - kBlock) [[unlikely]] {
            for (std::size_t i = 0; i < Least(avail, kBlock); ++i)  // no library call, see `Least`
                copy[i] = block[i];
            block = copy;
        }
        const __m512i v = _mm512_maskz_mov_epi8(part0, _mm512_loadu_si512(block));
        const std::uint64_t above = _mm512_movepi8_mask(v);
        if (above == 0) {
            const std::size_t taken = avail < kBlock ? avail : kBlock;
            StoreFirst(out, v, taken, 4 * avail);
            if constexpr (eachText)
                for (; next < count && ends[next] < at + taken; ++next)
                    convertedEnds[next] = static_cast<std::size_t>(out - start) + (ends[next] - at);
            out += taken;
            at += taken;
            continue;
        }
        const std::uint64_t continuation = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, Splat8(0xC0)), Splat8(0x80));
        const std::uint64_t lead2 = _mm512_cmpge_epu8_mask(v, Splat8(0xC2)) & _mm512_cmple_epu8_mask(v, Splat8(0xDF));
        const std::uint64_t lead3 = _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, Splat8(0xF0)), Splat8(0xE0));
        // E0 80 to E0 9F are overlong, ED A0 to ED BF surrogates.
        const std::uint64_t outOfRange
            = (_mm512_cmpeq_epi8_mask(v, Splat8(0xE0)) & _mm512_cmplt_epu8_mask(v, Splat8(0xA0)) >> 1)
            | (_mm512_cmpeq_epi8_mask(v, Splat8(0xED)) & _mm512_cmpgt_epu8_mask(v, Splat8(0x9F)) >> 1);
        // A character that goes on past the block is left to the next one.
        const std::uint64_t acrossEdge = (lead2 & (std::uint64_t{1} << 63)) | (lead3 & (std::uint64_t{3} << 62));
        const std::size_t end = acrossEdge != 0 ? static_cast<std::size_t>(std::countr_zero(acrossEdge)) : kBlock;
        const std::uint64_t inBlock = FirstBits(end < avail ? end : avail);
        // Every character starting in the block is whole, and every continuation byte is one of them.
        const std::uint64_t expected = (((lead2 | lead3) & inBlock) << 1) | ((lead3 & inBlock) << 2);
        const std::uint64_t other = above & ~(continuation | lead2 | lead3);
        if ((continuation & inBlock) != expected || ((other | outOfRange) & inBlock) != 0) {
            // Something else (four bytes, bytes of no character, a sequence cut short by the end):
            // a sequence at a time, up to the first ASCII byte past the block.
            std::size_t to = at + kBlock < size ? at + kBlock : size;
            while (to < size && text[to] >= 0x80)
                ++to;
            if constexpr (eachText)
                if (next < count && ends[next] < to)
                    return nullptr;
            out = ConvertPiece(out, text + at, text + to);
            at = to;
            continue;
        }
        const std::size_t taken = end < avail ? end : avail;
        if (table == nullptr)  // no library call, see `Least`
            table = FormTable();
        Quarters quarters;
        out = ConvertCharacters(out, v, (lead2 | lead3) & inBlock, ~above & inBlock, avail, taken, quarters, table);
        if constexpr (eachText)
            for (; next < count && ends[next] < at + taken; ++next) {
                const std::size_t place = ends[next] - at;
                const std::uint64_t before = quarters.used[place / 16] & FirstBits(4 * (place % 16));
                convertedEnds[next] = static_cast<std::size_t>(quarters.start[place / 16] - start)
                    + static_cast<std::size_t>(std::popcount(before));
            }
        at += taken;
    }
    if constexpr (eachText)
        for (; next < count; ++next)
            convertedEnds[next] = static_cast<std::size_t>(out - start);
    return out;
}

__attribute__((target(QUORVEL_BLOCK_FEATURES))) char* ConvertText(char* out, std::string_view utf8) noexcept
{
    return ConvertBlocks<false>(
        out, reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), nullptr, 0, nullptr);
}

__attribute__((target(QUORVEL_BLOCK_FEATURES))) char* ConvertTexts(
    char* out, std::string_view utf8, std::span<const std::size_t> ends, std::span<std::size_t> convertedEnds) noexcept
{
    return ConvertBlocks<true>(out, reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), ends.data(),
        ends.size(), convertedEnds.data());
}

constexpr std::string_view kBlockName = "AVX512VBMI2";
constexpr std::string_view kPlainName = "plain";

char* ConvertPlain(char* out, std::string_view utf8) noexcept
{
    return QuorvelWriter::ConvertForClassicPage(out, utf8);
}

struct InstructionSet {
    std::string_view name;
    char* (*convert)(char*, std::string_view) noexcept;
    char* (*convertEach)(char*, std::string_view, std::span<const std::size_t>, std::span<std::size_t>) noexcept;
};

constexpr InstructionSet kBlockSet{kBlockName, &ConvertText, &ConvertTexts};
constexpr InstructionSet kPlainSet{kPlainName, &ConvertPlain, &latin1_plain::ConvertEachInto};

bool HasBlockFeatures()
{
    __builtin_cpu_init();  // idempotent; needed when called before libgcc's own initializer
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")
        && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2")
        && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

InstructionSetChoice<InstructionSet>& Choice()
{
    static InstructionSetChoice<InstructionSet> choice = [] {
        std::vector<const InstructionSet*> usable;
        if (HasBlockFeatures())
            usable.push_back(&kBlockSet);
        usable.push_back(&kPlainSet);
        return InstructionSetChoice<InstructionSet>(std::move(usable));
    }();
    return choice;
}

}  // namespace

char* ConvertInto(char* out, std::string_view utf8) noexcept
{
    return Choice().InUse().convert(out, utf8);
}

char* ConvertEachInto(
    char* out, std::string_view utf8, std::span<const std::size_t> ends, std::span<std::size_t> convertedEnds) noexcept
{
    return Choice().InUse().convertEach(out, utf8, ends, convertedEnds);
}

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

}  // namespace latin1_vector
