// The look at every byte where the build has no vector kernels: the plain one does it all.
#include "TextScan.h"
#include "TextScanInstructionSets.h"

namespace text_scan {

std::vector<std::string_view> UsableInstructionSets()
{
    return {"plain"};
}

std::string_view InstructionSetInUse() noexcept
{
    return "plain";
}

bool UseInstructionSet(std::string_view name) noexcept
{
    return name == "plain";
}

std::size_t WellFormedStart(std::string_view bytes) noexcept
{
    return text_scan_plain::WellFormedStart(bytes);
}

void MarkBytesToLookAt(std::string_view utf8, std::uint64_t* marks) noexcept
{
    text_scan_plain::MarkBytesToLookAt(utf8, marks);
}

void MarkStructure(std::string_view text, char delimiter, std::uint64_t* fieldEnds, std::uint64_t* quotedStops) noexcept
{
    text_scan_plain::MarkStructure(text, delimiter, fieldEnds, quotedStops);
}

}  // namespace text_scan
