// PageOptions: quorvel-page's command line.
#pragma once

#include "PageStyle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The longest CSV field taken unless --max-field-size says otherwise: 64 MiB.
inline constexpr std::uint64_t kDefaultMaxFieldSize = std::uint64_t{64} << 20;

/// A size as --max-field-size takes it: digits, then K, M or G (KiB, MiB, GiB) or nothing for
/// bytes; more than 0. Nothing when `text` is not one.
[[nodiscard]] std::optional<std::uint64_t> ParseByteSize(std::string_view text);

/// What the command line asks for. Demo mode unless `csv` is given (or a lone file name, taken
/// as `csv`).
struct PageOptions {
    std::string columns = "5";             ///< demo mode: the column field's text
    std::string rows = "20";               ///< demo mode: the row field's text
    bool scrollText = false;               ///< demo mode: "Insert Scrolltext" ticked
    std::optional<std::string> output;     ///< the page file, "-" for standard output
    bool open = false;                     ///< hand the written page to the desktop
    std::uint64_t rowsPerPage = 0;         ///< pages of at most this many data rows; 0: one page
    bool noArguments = false;              ///< the command line had no arguments at all
    PageStyle style = PageStyle::Classic;  ///< the page's make (--style)

    std::optional<std::string> csv;       ///< CSV mode: the input file, "-" for standard input
    std::optional<std::string> title;     ///< CSV mode: the page's title; default the input's name
    std::optional<std::string> author;    ///< CSV mode: the author; default none
    std::optional<std::string> caption;   ///< CSV mode: the table's caption; default the input's name
    std::optional<std::string> banner;    ///< CSV mode: the scrolling banner's text; default none
    std::optional<std::string> link;      ///< CSV mode: the footer link's target; default none
    std::optional<std::string> linkText;  ///< CSV mode: the footer link's text; default the target
    std::string background = "#FFFFFF";   ///< CSV mode: the background colour
    std::string textColor = "#000000";    ///< CSV mode: the text colour
    bool html = false;                    ///< CSV mode: texts are markup, not escaped
    std::optional<char> delimiter;        ///< CSV mode: the field delimiter; default found from the first records
    std::optional<std::string>
        encoding;           ///< CSV mode: the input's encoding; default UTF-8 or as its byte-order mark says
    bool noHeader = false;  ///< CSV mode: the first record is data, the columns are numbered
    std::uint64_t maxFieldSize = kDefaultMaxFieldSize;  ///< CSV mode: the longest field taken, in bytes
    std::uint64_t skipLines = 0;                        ///< CSV mode: lines at the input's start that are not read
};

/// Parses the command line into `options`. Returns the exit status when the program is done
/// already: 0 after --help or --version (printed on standard output), 2 after a usage error
/// (reported on standard error). Returns nothing when the page is to be made.
[[nodiscard]] std::optional<int> ParsePageOptions(int argc, const char* const* argv, PageOptions& options);
