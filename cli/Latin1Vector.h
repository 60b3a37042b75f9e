// Latin1Vector: a classic page's conversion of UTF-8 into ISO-8859-1, done in blocks with vector
// instructions where the processor has them; byte for byte what the page writer makes.
#pragma once

#include <string_view>
#include <vector>

namespace latin1_vector {

/// `QuorvelWriter::ConvertForClassicPage` of `utf8`, for any bytes (well-formed or not), written
/// at `out`, which has room for `QuorvelWriter::kMostConvertedBytesPerByte` times its size. Returns the end of what was
/// written. Nothing past that end is written.
char* ConvertInto(char* out, std::string_view utf8) noexcept;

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
