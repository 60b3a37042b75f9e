// DelimitedLines: a line of texts between delimiters, taken apart.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace delimited_lines {

/// Puts the texts of `line` between its `delimiter`s into `cells`, in order: one more than the
/// line has delimiters, so an empty line is one empty text. The views are into `line`.
inline void Split(std::string_view line, char delimiter, std::vector<std::string_view>& cells)
{
    cells.clear();
    for (std::size_t at = 0;;) {
        const std::size_t next = line.find(delimiter, at);
        if (next == std::string_view::npos) {
            cells.push_back(line.substr(at));
            return;
        }
        cells.push_back(line.substr(at, next - at));
        at = next + 1;
    }
}

}  // namespace delimited_lines
