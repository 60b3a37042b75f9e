// Latin1Vector for a build without the block form: the conversion a sequence at a time.
#include "Latin1Vector.h"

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
    const char* const start = out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        out = ConvertInto(out, utf8.substr(from, ends[i] - from));
        convertedEnds[i] = static_cast<std::size_t>(out - start);
        from = ends[i];
    }
    return out;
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
