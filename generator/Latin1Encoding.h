// Turns the page's UTF-8 text into the ISO-8859-1 bytes that its head declares.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace latin1 {

/// The most bytes that one byte of UTF-8 becomes: "\xC2\x80" is written "&#65533;".
inline constexpr std::size_t kMostBytesPerByte = 4;

/// The encoder hands on unchanged runs of at most this many bytes, so that a run is written while
/// its scan has just brought it into the cache; a character may stand across the edge of one.
inline constexpr std::size_t kWindow = std::size_t{1} << 20;

/// Writes `utf8` to the descriptor `fd` as ISO-8859-1: ASCII unchanged, U+00A0 to U+00FF as one
/// byte, the C1 controls U+0080 to U+009F as "&#65533;" (a browser would show most of them as
/// the Windows-1252 letters that share their bytes), higher code points as "&#N;", and bytes of
/// no well-formed sequence unchanged. An ASCII text goes out as it is, with no copy.
[[nodiscard]] std::error_code Write(int fd, std::string_view utf8);

/// The same conversion into a string.
[[nodiscard]] std::string Convert(std::string_view utf8);

/// The same conversion into memory at `out`, which has room for `kMostBytesPerByte` times the
/// size of `utf8`. Returns the end of what was written. Works on runs: ASCII goes in one copy, a
/// two-byte sequence by table.
char* ConvertInto(char* out, std::string_view utf8);

/// `ConvertInto` one sequence at a time, as plainly as it can be written: what the tests and the
/// fuzz targets hold the run-based conversion to.
char* ConvertIntoPlain(char* out, std::string_view utf8);

/// Receives a conversion in pieces, in order.
class Output {
public:
    virtual void Put(std::string_view bytes) = 0;

protected:
    ~Output() = default;
};

/// The same conversion, handed to `out` in pieces of any size: for a text too long for the room
/// at hand.
void Convert(std::string_view utf8, Output& out);

}  // namespace latin1
