// InputIsOutput: a page that would be written over the CSV file it is made from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <sys/stat.h>

/// Which page of the set `output`, `PageFileName(output, 2)`, ... up to `pageCount` is the file
/// `input` describes (the same device and inode, whatever links or other names lead there), so
/// that writing it would destroy the input; the page's number and name, or nothing. For `output`
/// "-" it is standard output that is compared.
struct PageOverInput {
    std::uint64_t number;
    std::string name;
};
[[nodiscard]] std::optional<PageOverInput> FindPageOverInput(
    const struct stat& input, const std::string& output, std::uint64_t pageCount);
