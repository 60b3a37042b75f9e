// TextScanInstructionSets: which of the instruction sets that the block forms of TextScan.h were
// built for they run on. The best one the processor can run is chosen at the first call; the
// tests take each in turn.
#pragma once

#include <string_view>
#include <vector>

namespace text_scan {

/// The names of the instruction sets that the block forms were built for and that this processor
/// and its operating system can run, best first. The last is the build's baseline, which every
/// processor that runs the program has.
[[nodiscard]] std::vector<std::string_view> UsableInstructionSets();

/// The name of the instruction set that the block forms run on now.
[[nodiscard]] std::string_view InstructionSetInUse() noexcept;

/// Makes the block forms run on `name`, one of `UsableInstructionSets()`, from now on; false, and
/// no change, for any other name. Not while the block forms run on another thread.
bool UseInstructionSet(std::string_view name) noexcept;

}  // namespace text_scan
