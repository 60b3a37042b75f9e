/*
 * Turns the command line into a filled PageOptions, or into the status to exit with after help,
 * the version or an error was printed. The parser writes plain options straight into the fields,
 * while counts, the delimiter, the size and the style go through local texts that are converted
 * afterwards. Then follow checks whose order matters: ExtraArguments may set the CSV input,
 * CountProblem fills the counts, and Conflict judges how the options go together. Each check
 * answers with a message, empty when all is well, and the first message found is the one reported.
 */
#include "PageOptions.h"

#include "Diagnostics.h"
#include "ExitStatus.h"
#include "InputDecoder.h"
#include "LinkScheme.h"
#include "Utf8Path.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace {

// Both help texts are laid out by hand, line breaks included. The limits and defaults quoted in
// them are plain words that follow no constant: 64M for the longest field stands here and again in
// the help of --max-field-size, so a changed limit has to be changed in each place.
constexpr const char* kDescription
    = "Writes a web page that holds a table.\n"
      "\n"
      "Demo mode (the default) makes exactly the page that the Quorvel Demo's\n"
      "\"Create Html\" button makes. --columns and --rows are read as the dialog reads\n"
      "its fields: leading blanks, a sign and digits count, the rest is ignored\n"
      "(\"2xyz\" is 2, \"abc\" is 0). A column count outside 1 to 5 becomes 5, a row\n"
      "count of 0 or less becomes 30. An empty --columns or --rows is refused, where\n"
      "the dialog stops silently. The page goes to TestTableFile.html unless --output\n"
      "names another file; run without arguments, the program says where it went.\n"
      "\n"
      "CSV mode (--csv FILE, or FILE alone) makes the page from a CSV file. The first\n"
      "record gives the column titles and the number of columns, every later record\n"
      "one row; with --no-header the first record is a row too, and the columns are\n"
      "titled \"Column 1\", \"Column 2\", ... A record with fewer fields gets empty\n"
      "cells; one with more fields than the first is an error. --output is required\n"
      "here.\n"
      "\n"
      "How CSV is read (RFC 4180, leniently):\n"
      "  - Records end with LF, CRLF or a lone CR. Empty lines are skipped; a line of\n"
      "    spaces or tabs is a record. --skip-lines N drops the first N lines unread,\n"
      "    and a first line \"sep=;\" (as spreadsheets write it) names the delimiter\n"
      "    and is no record.\n"
      "  - Fields are separated by --delimiter, or else by the one of comma,\n"
      "    semicolon, tab and | that splits the first records (up to 50, or 1 MiB)\n"
      "    outside quotes alike into more than one field. Between candidates that do\n"
      "    so equally often, the one that gives the first record more fields wins,\n"
      "    then the one that looks less often like punctuation in text (a comma or\n"
      "    semicolon before a space, a comma between digits as in 3,50), then comma.\n"
      "  - A field in double quotes may hold delimiters, line breaks and quotes\n"
      "    written twice (\"\"); inside quotes, CR and CRLF become LF. Text after a\n"
      "    closing quote continues the field (\"a\" ,b reads as \"a \" and \"b\"), and a\n"
      "    quote inside an unquoted field is kept as it is.\n"
      "  - The input is UTF-8 unless --encoding names its encoding; a UTF-8 or UTF-16\n"
      "    byte-order mark decides it whatever --encoding says. Without either, text\n"
      "    whose every second byte is zero is read as UTF-16. Bytes that are not\n"
      "    valid in the encoding are an error that names the line and column (in\n"
      "    characters) of the first of them and the encoding they are likely in.\n"
      "  - Every text is plain text, HTML-escaped, unless --html is given; a line\n"
      "    break in a cell's plain text is written as <br>. Escaping also makes every\n"
      "    character a page cannot show (the controls other than tab and line feed,\n"
      "    U+0080 to U+009F, the noncharacters) U+FFFD, and the # that begins the\n"
      "    name of a template part (#TIME#, #MARQUEE#, ...) &#35;. A --link is then\n"
      "    http, https, mailto, ftp or relative: javascript: and data: need --html.\n"
      "  - A cell that is \"<\", an address and \">\" (<name@example.org>: text, one @\n"
      "    and text, with no white space, quotes or angle brackets) becomes a mail\n"
      "    link, with or without --html; any other text in angle brackets is text,\n"
      "    or markup under --html.\n"
      "  - A field longer than --max-field-size (64M unless given) is an error, so\n"
      "    that an input without line breaks or delimiters cannot take all memory.\n"
      "Bad input is reported with its line, and nothing is written. An --output (or\n"
      "a page of its set) that is the input file, by any name, is refused as well.\n"
      "\n"
      "Paged output (--rows-per-page N, both modes) splits the table into pages of at\n"
      "most N rows: report.html, report-2.html, report-3.html, ... beside the\n"
      "--output name. Each page has the same head, banner, caption and header row;\n"
      "its caption says \"page K of N\" and links to the previous and the next page,\n"
      "and its footer link leads to the next page (the last page keeps the --link).\n"
      "Links are relative, so the folder can be moved or served as it is. The pages\n"
      "are put in place only once all of them are complete, and as one: each old\n"
      "page is kept under a hidden name until the new set is on disk, the pages of\n"
      "an older, longer set of the same name (report-7.html and on, where the new\n"
      "set ends at 6) are moved aside too, and any failure or SIGINT, SIGTERM or\n"
      "SIGHUP puts every old page back. Two runs into one set take turns. After a\n"
      "SIGKILL or a power loss during the commit, the next run into the set first\n"
      "finishes or takes back what the interrupted one left, and says so. A single\n"
      "page of more than 50,000 rows is written as asked, with a hint on standard\n"
      "error: a browser takes minutes to open it.\n"
      "\n"
      "Page styles (--style, both modes): classic, the default, is the page as it has\n"
      "always been: HTML 4.01 in ISO-8859-1 with a MARQUEE banner. modern is an HTML5\n"
      "page in UTF-8 for today's readers: it reads well on a phone as on a desktop, in\n"
      "a dark scheme and on paper; the header row stays in view; numeric columns\n"
      "(every non-empty cell a number) are right-aligned; a click or Enter on a\n"
      "column's title sorts by it (ascending, descending, as written), and the search\n"
      "box keeps the rows that hold its text in any cell (case and accents aside). The\n"
      "banner scrolls gently, with a pause button, and stands still for readers who\n"
      "ask for less motion. Past 1,000 rows the rest go into the page as compact data\n"
      "that its script shows a window of, so that a page of a million rows opens in\n"
      "about a second and sorts and searches them all; without script it shows its\n"
      "first 1,000 rows and says so. The page is one file with no outside parts; its\n"
      "Content-Security-Policy allows only its own style and script, and a link whose\n"
      "address is not http, https, mailto or relative is written as text. The demo\n"
      "application's own \"Create Html\" keeps the classic page.\n";

// The statuses are digits here, while the code returns named constants such as kExitUsageError;
// the two have to agree, since scripts go by what the help says.
constexpr const char* kFooter = "\n"
                                "Colours: --background and --text-color colour the page's body; the cells'\n"
                                "text takes --text-color too. The caption keeps the templates' black text and\n"
                                "the cells their light backgrounds (#ffffcc, #EEEEEE): a dark background hides\n"
                                "the caption, and a light text colour is hard to read in the cells.\n"
                                "\n"
                                "Exit status: 0 when the page was written; 1 when it could not be written, or\n"
                                "--open could not open it (no opener installed, or the opener failed); 2 for a\n"
                                "usage error, bad input, an invalid SOURCE_DATE_EPOCH or memory that ran out.\n"
                                "Nothing is written on status 2, and a page of any size is written in a few\n"
                                "megabytes of memory.\n"
                                "Status 1 also when the page was put in place but its folder could not be\n"
                                "flushed, and the message says so: \"... was written, but the folder could not\n"
                                "be flushed: ...; after a power loss the old page may come back\".\n"
                                "With --output -, a reader that stops early ends the program by SIGPIPE, as it\n"
                                "does any filter (status 141 in the shell).\n"
                                "\n"
                                "Writing: a page replaces its file only once it is complete and on disk. A\n"
                                "replaced file keeps its owner and group (where the writer may give them),\n"
                                "mode bits and ACL, but no set-user-id or set-group-id bit. A symbolic link\n"
                                "in a sticky folder everyone may write (/tmp) is followed only when it is\n"
                                "the writer's or the folder owner's, and never to a device. A writable file\n"
                                "in a folder that takes no new file is written in place: the page is made\n"
                                "in $TMPDIR first, then copied over it; a failure, SIGINT, SIGTERM or SIGHUP\n"
                                "puts the old content back, and only a SIGKILL or a power loss during that\n"
                                "copy (about 0.06 s for 100 MB) leaves a mix. See man quorvel-page.\n"
                                "\n"
                                "Environment: SOURCE_DATE_EPOCH, when set, fixes the page's time stamp to that\n"
                                "moment (whole seconds since 1970-01-01 in decimal digits, shown in UTC), so\n"
                                "that a page can be made again byte for byte; any other value is refused with\n"
                                "status 2. Otherwise the stamp is the local time. QUORVEL_OPENER names a\n"
                                "program that --open runs in place of xdg-open.\n"
                                "\n"
                                "Examples:\n"
                                "  quorvel-page --rows 100 --scroll-text --output demo.html\n"
                                "  quorvel-page people.csv --output people.html --title People --open\n"
                                "  quorvel-page --csv big.csv --output big.html --rows-per-page 10000\n"
                                "  quorvel-page --csv big.csv --output big.html --style modern\n"
                                "  some-report | quorvel-page --csv - --output - > report.html\n";

// The byte that --delimiter names, or nothing when it names none that can be one.
std::optional<char> DelimiterByte(std::string_view text)
{
    // The first spelling is two characters, a backslash and a "t", as a shell passes it from
    // quotes. A real tab character is accepted too, by the one-byte path below.
    if (text == "\\t" || text == "tab")
        return '\t';
    if (text.size() != 1)
        return std::nullopt;
    const auto byte = static_cast<unsigned char>(text[0]);
    // A quote and the line breaks already have a meaning in CSV, so none of them can separate
    // fields as well. A byte from 0x80 up is no ASCII character; a letter such as "é" typed in
    // UTF-8 is two bytes and has failed the length test above.
    if (byte == '"' || byte == '\n' || byte == '\r' || byte == 0 || byte >= 0x80)
        return std::nullopt;
    return text[0];
}

// A set of pages is named after its first page: a device or a pipe has no folder of its own to
// hold the others (/dev/null would get a /dev/null-2).
bool IsDeviceOrPipe(const std::string& name)
{
    // stat follows symbolic links, so a link to a device counts as the device. A name that does
    // not exist yet makes stat fail and the answer false, which lets a new page file through.
    struct stat info { };
    return stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// A whole number in decimal digits, and nothing else; nothing when it is none or too large.
std::optional<std::uint64_t> WholeNumber(std::string_view text)
{
    // Nineteen digits reach at most 9,999,999,999,999,999,999, below the
    // 18,446,744,073,709,551,615 that 64 bits hold, so the loop below needs no overflow test.
    if (text.empty() || text.size() > 19)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        // Signs and blanks are refused too: "+5" and " 5" are no counts here, unlike in --columns
        // and --rows, whose texts are kept as typed.
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// An option that takes a count, read by us rather than by the parser so that its message says
// what it takes in words.
struct CountOption {
    const char* name;
    const char* unit;  // what is counted, for the message: "rows", "lines"
    // The smallest count accepted: 1 for rows per page, 0 for lines to skip.
    std::uint64_t least;
    // Refers to the field in PageOptions, so that object has to outlive this one. CountProblem
    // writes it only once the text has passed.
    std::uint64_t& target;
    // What the parser stored; unset when the option was not given.
    std::optional<std::string> text;
};

// Returns the message for a count that cannot be used, or an empty text after storing a good one.
// An option that was not given leaves its target as the caller set it.
std::string CountProblem(CountOption& count)
{
    if (!count.text)
        return {};
    const std::string& text = *count.text;
    const std::optional<std::uint64_t> value = WholeNumber(text);
    if (value && *value >= count.least) {
        count.target = *value;
        return {};
    }
    // Digits alone that gave no value can only have been too many, so just then the message ends
    // in "which is too large". For --rows-per-page, "0" is read as a value but lies below the
    // least of 1, and "12x" is no number: both get the message without that ending.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    return std::string(count.name) + " takes a whole number of " + count.unit + ", " + std::to_string(count.least)
        + " or more: got \"" + text + "\"" + (digits && !value ? ", which is too large" : "");
}

// What the parser left over: a lone file name is the CSV input; anything else is an error.
std::string ExtraArguments(std::vector<std::string> extra, PageOptions& options)
{
    // After "--", a name that starts with "-" is a name too.
    const auto endOfOptions = std::find(extra.begin(), extra.end(), "--");
    // Only a "--" in front of everything left over makes the rest names: "-- -data.csv" reads the
    // file "-data.csv", while "-data.csv" alone is refused as an unknown option. With nothing left
    // over the comparison holds as well, but the function returns before the result is used.
    const bool names = endOfOptions == extra.begin();
    // The marker itself is no argument: left in, it would make a lone file name look like two
    // arguments.
    if (endOfOptions != extra.end())
        extra.erase(endOfOptions);
    if (extra.empty())
        return {};
    const std::string& first = extra.front();
    // A lone "-" is one character long and so no option: it becomes the CSV input and means
    // standard input.
    const bool option = !names && first.size() > 1 && first.front() == '-';
    // Setting the input here is what turns CSV mode on for a bare file name. A second name, or a
    // name beside --csv, falls through to the error, since there is room for one input.
    if (extra.size() == 1 && !option && !options.csv) {
        options.csv = first;
        return {};
    }
    std::string listed;
    for (const std::string& argument : extra)
        listed += (listed.empty() ? "" : " ") + argument;
    return std::string(extra.size() == 1 ? "The following argument was not expected: "
                                         : "The following arguments were not expected: ")
        + listed;
}

// The page file to suggest for the CSV input `input`: its name with .html for .csv.
std::string SuggestedOutput(const std::string& input)
{
    if (input == "-")
        return "page.html";
    // Only the file name is kept, so the suggestion lies in the current folder: "data/people.csv"
    // gives "people.html". An input without an extension gets one: "people" gives "people.html"
    // too.
    std::filesystem::path page = PathFromUtf8(input).filename();
    page.replace_extension(".html");
    return Utf8FromPath(page);
}

// What makes the options unusable together, or nothing.
std::string Conflict(const PageOptions& options, std::span<const CLI::Option* const> demoOptions,
    std::span<const CLI::Option* const> csvOptions)
{
    // count() is how often the option stood on the command line, so "--rows 20" beside a CSV file
    // is refused even though 20 is the default. The mode is decided by options.csv alone, which a
    // bare file name sets too.
    for (const CLI::Option* option : demoOptions)
        if (options.csv && option->count() != 0)
            return option->get_name() + " is for demo mode and does not go with --csv";
    for (const CLI::Option* option : csvOptions)
        if (!options.csv && option->count() != 0)
            return option->get_name() + " is for CSV mode and needs --csv";
    if (options.linkText && !options.link)
        return "--link-text needs --link";
    // Tested only when the texts are plain; with --html a link of any scheme passes this point.
    if (options.link && !options.html && !IsPlainTextLink(*options.link))
        return "--link \"" + *options.link + "\" has the scheme \"" + SchemeOf(*options.link)
            + "\": without --html a link is http, https, mailto, ftp or relative";
    // Comes before the test for --output, whose message derives a file name from the input and so
    // needs one that is not empty.
    if (options.csv && options.csv->empty())
        return "--csv needs a file name, or - for standard input";
    if (options.csv && !options.output)
        return "--output is required with --csv, e.g. --output " + SuggestedOutput(*options.csv);
    if (options.output && options.output->empty())
        return "--output needs a file name, or - for standard output";
    // An unset output compares unequal to "-", so demo mode without --output passes: it has a
    // default file to open.
    if (options.open && options.output == "-")
        return "--open needs a page file, not standard output";
    // Zero stands for a table that is not split. It cannot have been typed, as CountProblem takes
    // 1 at least for this option. A name of "-" is dealt with here, before the next test asks the
    // file system about the name.
    if (options.rowsPerPage != 0 && options.output == "-")
        return "--rows-per-page needs a page file, not standard output";
    if (options.rowsPerPage != 0 && options.output && IsDeviceOrPipe(*options.output))
        return "--rows-per-page needs a page file, not the device or pipe \"" + *options.output + "\"";
    // Only emptiness is refused: a text such as "abc" is let through as it is, to be read later
    // the way the dialog reads its fields.
    if (!options.csv && options.columns.empty())
        return "--columns must not be empty";
    if (!options.csv && options.rows.empty())
        return "--rows must not be empty";
    return {};
}

}  // namespace

// Reads a size such as "64M" as 64 << 20 = 67,108,864 bytes. Nothing comes back for a text without
// digits, for zero, for an unknown unit or for a size beyond 64 bits. The units are powers of 1024
// and capital letters, so "64m" and "64MB" are refused.
std::optional<std::uint64_t> ParseByteSize(std::string_view text)
{
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        // Up to this bound value * 10 + 9 still fits: 1,844,674,407,370,955,160 becomes at most
        // 18,446,744,073,709,551,609. The test has to come before the multiplication, because
        // unsigned overflow wraps round without a sign of it.
        if (value > (UINT64_MAX - 9) / 10)
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    }
    const std::string_view unit = text.substr(digits);
    int shift = 0;
    if (unit == "K")
        shift = 10;
    else if (unit == "M")
        shift = 20;
    else if (unit == "G")
        shift = 30;
    else if (!unit.empty())
        return std::nullopt;
    // Shifting the maximum right gives the largest value that can be shifted left without losing
    // bits. For G that is 17,179,869,183, so "17179869184G" is refused.
    if (digits == 0 || value == 0 || value > (UINT64_MAX >> shift))
        return std::nullopt;
    return value << shift;
}

// Returns the status to exit with, or nothing when the program should go on. The parser writes
// into options as it reads, so after a returned status the object may be half filled and is not to
// be used.
std::optional<int> ParsePageOptions(int argc, const char* const* argv, PageOptions& options)
{
    // Keeps references to the locals and fields given to add_option, and owns the options whose
    // pointers are collected below. The locals have to live until parsing is done, and app itself
    // until Conflict has looked at the pointers.
    CLI::App app(kDescription, std::string(kProgramName));
    app.footer(kFooter);
    app.get_formatter()->column_width(24);
    app.set_version_flag(
        "--version", std::string(kProgramName) + " " + QUORVEL_VERSION, "Print the name and version and exit");
    // A lone file name is the CSV input, as converters take it.
    app.allow_extras();

    const std::string demoGroup = "Demo mode";
    const std::string csvGroup = "CSV mode";
    std::optional<std::string> delimiter;
    std::optional<std::string> maxFieldSize;
    CountOption rowsPerPage{"--rows-per-page", "rows", 1, options.rowsPerPage, {}};
    CountOption skipLines{"--skip-lines", "lines", 0, options.skipLines, {}};
    const std::string outputGroup = "Output";
    app.add_option("--output", options.output, "The page file, or - for standard output")
        ->type_name("FILE|-")
        ->group(outputGroup);
    app.add_flag("--open", options.open, "Hand the written page to the desktop")->group(outputGroup);
    app.add_option("--rows-per-page", rowsPerPage.text, "Split the table into pages of at most N\nrows")
        ->type_name("N")
        ->group(outputGroup);
    // The initial value is what stays when --style is not given, so the conversion after parsing
    // needs no case for a missing option.
    std::string style = "classic";
    app.add_option("--style", style, "The page's make: classic (the default)\nor modern, see above")
        ->type_name("classic|modern")
        ->check(CLI::Validator(
            [](const std::string& name) {
                // A validator accepts a value by returning an empty text; any other text is the
                // reason that the parser reports.
                return name == "classic" || name == "modern" ? std::string()
                                                             : "must be classic or modern, not \"" + name + "\"";
            },
            ""))
        ->group(outputGroup);

    // Checked below rather than by the parser, for messages that say which mode an option is for.
    const CLI::Option* demoOptions[] = {
        app.add_option("--columns", options.columns, "The column field's text (default 5)")
            ->type_name("TEXT")
            ->group(demoGroup),
        app.add_option("--rows", options.rows, "The row field's text (default 20)")
            ->type_name("TEXT")
            ->group(demoGroup),
        app.add_flag("--scroll-text", options.scrollText, "Tick \"Insert Scrolltext\": a banner")->group(demoGroup),
    };
    app.add_option("--csv", options.csv, "Read the table from FILE, or from\nstandard input for -")
        ->type_name("FILE|-")
        ->group(csvGroup);
    const auto csvText = [&](const char* name, auto& target, const char* help, const char* type = "TEXT") {
        // target is a reference to the option's own field, so one helper serves fields of
        // different types. type is the placeholder that the help shows for the value.
        return app.add_option(name, target, help)->type_name(type)->group(csvGroup);
    };
    // An option has to stand in this list to be refused in demo mode, because Conflict goes by it.
    // --csv is kept out, as it is what chooses the mode, and so are the output options, which suit
    // both modes.
    const CLI::Option* csvOptions[] = {
        csvText("--title", options.title, "The page's title (default: the CSV\nfile's name, or stdin)"),
        csvText("--author", options.author, "The page's author (default: none)"),
        csvText("--caption", options.caption, "The table's caption (default: the CSV\nfile's name, or stdin)"),
        csvText("--banner", options.banner, "A scrolling banner with this text\n(default: none)"),
        csvText("--link", options.link,
            "A link below the table to URL, as given\n(default: none); without --html an\nhttp, https, mailto, ftp or "
            "relative one",
            "URL"),
        csvText("--link-text", options.linkText, "The link's text (default: the URL)"),
        csvText("--background", options.background, "The body's background colour (default\n#FFFFFF)", "COLOR"),
        csvText("--text-color", options.textColor, "The body's text colour (default #000000)", "COLOR"),
        app.add_flag("--html", options.html, "Take the texts as HTML: no escaping")->group(csvGroup),
        app.add_option("--delimiter", delimiter, "The field delimiter: one character, or\n\\t or tab (default: found)")
            ->type_name("CHAR")
            ->check(CLI::Validator(
                [](const std::string& text) {
                    // The result serves only as a yes or no here. The byte is read again after
                    // parsing, by the same function, so both places agree on what is accepted.
                    return DelimiterByte(text) ? std::string()
                                               : "must be one ASCII character other than a quote or line break, or "
                                                 "\\t or tab for a tab, not \""
                            + text + "\"";
                },
                ""))
            ->group(csvGroup),
        app.add_option("--encoding", options.encoding,
               "The input's encoding as iconv names it,\ne.g. windows-1252 (default UTF-8)")
            ->type_name("NAME")
            ->check(CLI::Validator(
                [](const std::string& name) {
                    // The name is looked up first, so that a misspelt one is answered with where
                    // to find the names and not with the advice on byte order below.
                    if (!InputDecoder::IsKnownEncoding(name))
                        return "\"" + name + "\" is not an encoding this system knows; iconv --list names them";
                    if (!InputDecoder::IsByteEncodingOfText(name))
                        return "\"" + name
                            + "\" is no encoding of a text file: its units are wider than a byte, in an order it does "
                              "not state; name one that does, such as UTF-16LE or UTF-32BE, or UTF-16 for a file "
                              "that starts with a byte-order mark";
                    return std::string();
                },
                ""))
            ->group(csvGroup),
        app.add_flag("--no-header", options.noHeader, "The first record is a row too; the\ncolumns are numbered")
            ->group(csvGroup),
        app.add_option("--max-field-size", maxFieldSize,
               "The longest field taken: bytes, or with\nK, M or G (default 64M); a longer one is\nan input error")
            ->type_name("SIZE")
            ->check(CLI::Validator(
                [](const std::string& text) {
                    return ParseByteSize(text) ? std::string()
                                               : "must be a size above 0: digits, then K, M or G or nothing for "
                                                 "bytes, not \""
                            + text + "\"";
                },
                ""))
            ->group(csvGroup),
        app.add_option("--skip-lines", skipLines.text, "Lines above the table to leave unread\n(default 0)")
            ->type_name("N")
            ->group(csvGroup),
    };

    try {
        // Requests for help and the version leave parse as exceptions derived from ParseError, so
        // their handlers have to come before the general one; behind it, --help would be reported
        // as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help() << std::flush;
        return kExitSuccess;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n' << std::flush;
        return kExitSuccess;
    } catch (const CLI::ParseError& error) {
        // Unknown options do not end up here, since allow_extras leaves them to ExtraArguments.
        // What arrives are errors such as a missing value or a validator's refusal.
        Report(std::string(error.what()) + " (see quorvel-page --help)");
        return kExitUsageError;
    }

    // Has to run before Conflict: for "people.csv --rows 5" it sets the CSV input, and only then
    // can Conflict see that --rows belongs to the other mode.
    std::string problem = ExtraArguments(app.remaining(), options);
    // The counts are stored here, ahead of Conflict, which reads rowsPerPage. Once a problem is
    // known the later checks are passed over, so a run reports one problem at a time.
    for (CountOption* count : {&rowsPerPage, &skipLines})
        if (problem.empty())
            problem = CountProblem(*count);
    // The validator let only two names through, so whatever is not "modern" is "classic".
    options.style = style == "modern" ? PageStyle::Modern : PageStyle::Classic;
    // The field is left alone when the option was not given, which keeps a chosen delimiter apart
    // from one still to be found in the input.
    if (delimiter)
        options.delimiter = DelimiterByte(*delimiter);
    // Dereferenced without a test because the validator has already run the same function on this
    // text and refused it if nothing came back.
    if (maxFieldSize)
        options.maxFieldSize = *ParseByteSize(*maxFieldSize);
    if (problem.empty())
        problem = Conflict(options, demoOptions, csvOptions);
    if (!problem.empty()) {
        Report(problem + " (see quorvel-page --help)");
        return kExitUsageError;
    }
    // argc counts the program's own name, so 1 means a bare call; the comparison also covers an
    // empty argument list, where it is 0.
    options.noArguments = argc <= 1;
    return std::nullopt;
}
