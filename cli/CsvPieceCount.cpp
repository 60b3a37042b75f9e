#include "CsvPieceCount.h"

#include "CsvRecordCount.h"
#include "InputDecoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
// The longest start of a UTF-8 character that a chunk may end with.
constexpr std::size_t kCarryRoom = 4;
constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();

// One piece of the text and its count, begun between records.
struct Piece {
    std::uint64_t begin = 0;  // [begin, end) of the input
    std::uint64_t end = 0;    // kNoEnd: the end of the input
    bool endKnown = true;
    std::unique_ptr<CsvRecordCount> count;
    bool fault = false;  // its count stopped, or its bytes are not UTF-8, or a read failed
};

std::unique_ptr<CsvRecordCount> NewCount(const PieceCountOptions& options)
{
    auto count = std::make_unique<CsvRecordCount>(
        [columns = options.columns](std::size_t fields, std::uint64_t) { return fields <= columns; },
        options.delimiter);
    count->SetMaxFieldSize(options.maxFieldSize);
    return count;
}

// Where the bytes that `Feed` reads end: at a given byte, or after the first line feed at or
// after a byte (or at the end of the input).
struct Stop {
    std::uint64_t at = kNoEnd;
    bool afterLineFeed = false;
};

// Feeds `count` the input from `begin` on, checked as UTF-8, up to `stop`. Returns where it
// stopped, or nothing on a fault.
std::optional<std::uint64_t> Feed(const PieceReader& read, std::uint64_t begin, Stop stop, CsvRecordCount& count)
{
    if (!stop.afterLineFeed && begin >= stop.at)
        return begin;
    const auto buffer = std::make_unique<char[]>(kCarryRoom + kChunkSize);
    std::size_t carried = 0;  // bytes at the start of the buffer, from before `next`
    std::uint64_t next = begin;
    for (;;) {
        std::size_t want = kChunkSize;
        if (!stop.afterLineFeed && stop.at - next < want)
            want = static_cast<std::size_t>(stop.at - next);
        const long long got = want == 0 ? 0 : read(buffer.get() + carried, want, next);
        if (got < 0)
            return std::nullopt;
        if (got == 0)  // the end of the input, or of the piece
            return carried == 0 ? std::optional<std::uint64_t>(next) : std::nullopt;
        const std::uint64_t chunkBegin = next - carried;
        next += static_cast<std::uint64_t>(got);
        std::string_view bytes(buffer.get(), carried + static_cast<std::size_t>(got));
        bool last = false;
        if (stop.afterLineFeed && stop.at < next) {
            const std::size_t from = stop.at > chunkBegin ? static_cast<std::size_t>(stop.at - chunkBegin) : 0;
            const std::size_t lineFeed = bytes.find('\n', from);
            if (lineFeed != std::string_view::npos) {
                bytes = bytes.substr(0, lineFeed + 1);
                last = true;
            }
        }
        const std::size_t wellFormed = InputDecoder::WellFormedUtf8Length(bytes);
        // A character that the chunk ends inside of is checked again with the bytes after it.
        const std::size_t keep = bytes.size() - wellFormed;
        if (keep > 0 && (last || keep >= kCarryRoom))
            return std::nullopt;
        if (!count.Feed(bytes.substr(0, wellFormed)))
            return std::nullopt;
        if (last)
            return chunkBegin + bytes.size();
        std::memmove(buffer.get(), bytes.data() + wellFormed, keep);
        carried = keep;
    }
}

// The first byte after the first line feed at or after `at`, or the end of the input; nothing
// when a read failed.
std::optional<std::uint64_t> AfterLineFeed(const PieceReader& read, std::uint64_t at)
{
    std::vector<char> buffer(4096);
    for (;;) {
        const long long got = read(buffer.data(), buffer.size(), at);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return at;
        const auto size = static_cast<std::size_t>(got);
        if (const void* lineFeed = std::memchr(buffer.data(), '\n', size))
            return at + static_cast<std::uint64_t>(static_cast<const char*>(lineFeed) - buffer.data()) + 1;
        at += size;
    }
}

// Counts piece `index` of `pieces`, whose nominal starts are `starts` (the last piece goes on to
// the end of the input). The piece runs from the first line feed at or after its nominal start
// (less one byte: a line feed right before it counts) to the same place of the next one.
void CountPiece(const PieceReader& read, const std::vector<std::uint64_t>& starts, std::size_t index, Piece& piece,
    const PieceCountOptions& options)
{
    try {
        piece.count = NewCount(options);
        if (index == 0) {
            piece.begin = starts[0];
        } else {
            const std::optional<std::uint64_t> begin = AfterLineFeed(read, starts[index] - 1);
            if (!begin) {
                piece.fault = true;
                piece.endKnown = false;
                return;
            }
            piece.begin = *begin;
        }
        Stop stop;  // the last piece: to the end of the input
        piece.end = kNoEnd;
        if (index + 1 < starts.size()) {
            stop.at = starts[index + 1] - 1;
            stop.afterLineFeed = true;
            if (piece.begin > stop.at) {  // a line as long as the piece: the next one begins here too
                piece.end = piece.begin;
                return;
            }
        }
        std::optional<std::uint64_t> end = Feed(read, piece.begin, stop, *piece.count);
        piece.fault = !end;
        // Where the piece ends is needed all the same: the count before it may read on over it.
        if (!end)
            end = stop.at == kNoEnd ? std::optional<std::uint64_t>(kNoEnd) : AfterLineFeed(read, stop.at);
        piece.endKnown = end.has_value();
        piece.end = end.value_or(piece.begin);
    } catch (const std::exception&) {
        piece.fault = true;  // memory ran out: the one reading will say so
        piece.endKnown = false;
    }
}

}  // namespace

std::optional<std::uint64_t> CountRecordsInPieces(
    const PieceReader& read, std::uint64_t from, std::uint64_t to, const PieceCountOptions& options)
{
    const std::uint64_t span = to > from ? to - from : 0;
    const auto atMost = [span](std::size_t wanted) {
        return static_cast<std::size_t>(
            std::max<std::uint64_t>(1, std::min<std::uint64_t>(wanted, std::max<std::uint64_t>(span, 1))));
    };
    const std::size_t count = atMost(options.pieces == 0 ? options.threads : options.pieces);
    const std::size_t threads = std::min(atMost(options.threads), count);
    std::vector<std::uint64_t> starts(count);
    for (std::size_t i = 0; i < count; ++i)
        starts[i] = from + span / count * i + std::min<std::uint64_t>(i, span % count);
    std::vector<Piece> pieces(count);
    {
        std::atomic<std::size_t> next{0};
        const auto countPieces = [&] {
            for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                CountPiece(read, starts, i, pieces[i], options);
        };
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < threads; ++i) {
            try {
                helpers.emplace_back(countPieces);
            } catch (const std::system_error&) {
                break;  // no more threads: those there are count the rest
            }
        }
        countPieces();
    }

    // Each piece's own count holds where the piece before ended between records; elsewhere the
    // count that was inside a record at the end of its piece reads on.
    std::uint64_t records = 0;
    CsvRecordCount* reading = nullptr;
    for (const Piece& piece : pieces) {
        if (reading == nullptr) {
            if (piece.fault || !piece.count)
                return std::nullopt;
            records += piece.count->GetRecordCount();
            if (piece.count->IsInsideRecord())
                reading = piece.count.get();
            continue;
        }
        if (!piece.endKnown)
            return std::nullopt;
        const std::uint64_t before = reading->GetRecordCount();
        const std::uint64_t last = &piece == &pieces.back() ? kNoEnd : piece.end;
        const std::optional<std::uint64_t> end = Feed(read, piece.begin, {last, false}, *reading);
        if (!end)
            return std::nullopt;
        records += reading->GetRecordCount() - before;
        if (!reading->IsInsideRecord())
            reading = nullptr;
    }
    if (reading != nullptr) {
        // The input ended inside a record: its last record, or a quote left open.
        const std::uint64_t before = reading->GetRecordCount();
        if (!reading->Finish())
            return std::nullopt;
        records += reading->GetRecordCount() - before;
    }
    return records;
}
