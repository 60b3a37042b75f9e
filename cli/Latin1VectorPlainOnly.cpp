// Latin1Vector for a build without the block form: the conversion a sequence at a time.
#include "Latin1Vector.h"

#include "Latin1Plain.h"
#include "QuorvelWriter.h"

#include <cstddef>
#include <span>

namespace latin1_vector {
namespace {

constexpr std::string_view kPlain = "plain";

}  // namespace

char* ConvertInto(char* out, std::string_view utf8) noexcept
{
    return QuorvelWriter::ConvertForClassicPage(out, utf8);
}

char* ConvertEachInto(
    char* out, std::string_view utf8, std::span<const std::size_t> ends, std::span<std::size_t> convertedEnds) noexcept
{
    return latin1_plain::ConvertEachInto(out, utf8, ends, convertedEnds);
}

std::vector<std::string_view> UsableInstructionSets()
{
    return {kPlain};
}

std::string_view InstructionSetInUse() noexcept
{
    return kPlain;
}

bool UseInstructionSet(std::string_view name) noexcept
{
    return name == kPlain;
}

}  // namespace latin1_vector
