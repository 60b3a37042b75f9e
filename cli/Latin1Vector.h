// Latin1Vector: a classic page's conversion of UTF-8 into ISO-8859-1, done in blocks with vector
// instructions where the processor has them; byte for byte what the page writer makes.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace latin1_vector {

/// `QuorvelWriter::ConvertForClassicPage` of `utf8`, for any bytes (well-formed or not), written
/// at `out`, which has room for `QuorvelWriter::kMostConvertedBytesPerByte` times its size. Returns the end of what was
/// written. Nothing past that end is written.
char* ConvertInto(char* out, std::string_view utf8) noexcept;

/// `ConvertInto` of each of the texts that lie one after another in `utf8`, in one go: text `i`
/// ends at offset `ends[i]` of `utf8` (ascending; the last is its size). Their conversions are
/// written one after another at `out`, which has room as for `ConvertInto(out, utf8)`, and the
/// end of each is put in `convertedEnds[i]` (an offset from `out`; as many as `ends`). Returns the
/// end of what was written; or null, where the texts must be converted one by one instead (a text
/// that starts within a character, or bytes that the block form converts a sequence at a time
/// near the end of a text), and what was written is then any.
char* ConvertEachInto(
    char* out, std::string_view utf8, std::span<const std::size_t> ends, std::span<std::size_t> convertedEnds) noexcept;

/// The names of the instruction sets that the block form was built for and that this processor
/// and its operating system can run, best first. The last, "plain", is the page writer's own
/// conversion, which every processor runs.
[[nodiscard]] std::vector<std::string_view> UsableInstructionSets();

/// The name of the instruction set that `ConvertInto` runs on now.
[[nodiscard]] std::string_view InstructionSetInUse() noexcept;

/// Makes `ConvertInto` run on `name`, one of `UsableInstructionSets()`, from now on; false, and
/// no change, for any other name. Not while `ConvertInto` runs on another thread.
bool UseInstructionSet(std::string_view name) noexcept;

}  // namespace latin1_vector
