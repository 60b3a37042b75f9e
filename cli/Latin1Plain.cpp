#include "Latin1Plain.h"

#include "QuorvelWriter.h"

namespace latin1_plain {

char* ConvertEachInto(
    char* out, std::string_view utf8, std::span<const std::size_t> ends, std::span<std::size_t> convertedEnds) noexcept
{
    const char* const start = out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        out = QuorvelWriter::ConvertForClassicPage(out, utf8.substr(from, ends[i] - from));
        convertedEnds[i] = static_cast<std::size_t>(out - start);
        from = ends[i];
    }
    return out;
}

}  // namespace latin1_plain
