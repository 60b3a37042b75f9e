// CsvPieceCount: the records of the rest of a CSV file, counted in pieces on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

/// What a count in pieces reads and checks.
struct PieceCountOptions {
    char delimiter = ',';
    std::size_t maxFieldSize = static_cast<std::size_t>(-1);  ///< as `CsvRecordCount::SetMaxFieldSize`
    std::size_t columns = 0;                                  ///< a record with more fields than this is a fault
    std::size_t threads = 1;                                  ///< the threads that count, this one among them
    std::size_t pieces = 0;  ///< the pieces the text is cut into (0: one a thread), taken in turn
};

/// Reads up to `size` bytes from byte `offset` of the input on: the count (0 at the end), or -1
/// when reading failed. Called from several threads at once.
using PieceReader = std::function<long long(char* buffer, std::size_t size, std::uint64_t offset)>;

/// Counts the records of the UTF-8 text from byte `from` of an input to its end, which lies at
/// about byte `to`, as a `CsvRecordCount` that had read the bytes before `from` and stood between
/// records there (right after a line break outside quotes) would count them.
///
/// The text is cut into `pieces` pieces, each right after a line feed, and each piece is counted
/// as though it began between records, by the next of the `threads` threads to be free: a thread
/// that a busy core slows takes fewer pieces. Where a piece turns out to end
/// inside a record (its last line feed lay in quotes), the count of that piece goes on over the
/// next one instead of that piece's own count, which began in the wrong state; so the result is
/// the same as one count's, whatever the quotes do, at worst at the cost of one count.
///
/// Returns nothing when the text holds something a reading must report: bytes that are not
/// UTF-8, a record with more than `columns` fields, a field longer than the limit, a quoted field
/// not closed at the end, or a read that failed. A reading from `from` on then finds and
/// reports it with its line.
[[nodiscard]] std::optional<std::uint64_t> CountRecordsInPieces(
    const PieceReader& read, std::uint64_t from, std::uint64_t to, const PieceCountOptions& options);
