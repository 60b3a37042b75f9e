#include "PageOptions.h"

#include "Diagnostics.h"
#include "ExitStatus.h"
#include "InputDecoder.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace {

constexpr const char* kDescription
    = "Writes a web page that holds a table.\n"
      "\n"
      "Demo mode (the default) makes exactly the page that the Quorvel Demo's \"Create Html\" button\n"
      "makes. --columns and --rows are read as the dialog reads its fields: leading blanks, a sign\n"
      "and digits count, the rest is ignored (\"2xyz\" is 2, \"abc\" is 0). A column count outside 1\n"
      "to 5 becomes 5, a row count of 0 or less becomes 30. The page goes to TestTableFile.html\n"
      "unless --output names another file.\n"
      "\n"
      "CSV mode (--csv) makes the page from a CSV file. The first record gives the column titles\n"
      "and the number of columns, every later record one row; with --no-header the first record is a\n"
      "row too, and the columns are titled \"Column 1\", \"Column 2\", ... A record with fewer fields\n"
      "gets empty cells; one with more fields than the first is an error. --output is required here.\n"
      "\n"
      "How CSV is read (RFC 4180, leniently):\n"
      "  - Records end with LF, CRLF or a lone CR; blank lines are skipped.\n"
      "  - Fields are separated by --delimiter, or else by the one of comma, semicolon, tab and |\n"
      "    that occurs most often outside quotes in the first record (comma if none does, or on a tie).\n"
      "  - A field in double quotes may hold delimiters, line breaks and quotes written twice (\"\");\n"
      "    inside quotes, CR and CRLF become LF. Text after a closing quote continues the field\n"
      "    (\"a\" ,b reads as \"a \" and \"b\"), and a quote inside an unquoted field is kept as it is.\n"
      "  - The input is UTF-8 unless --encoding names its encoding; a UTF-8 or UTF-16 byte-order mark\n"
      "    decides it whatever --encoding says. Bytes that are not valid in the encoding are an error\n"
      "    that names the line and column (in characters) of the first of them.\n"
      "  - Every text is plain text, HTML-escaped, unless --html is given; escaping also makes every\n"
      "    character a page cannot show (the controls other than tab and line feed, U+0080 to U+009F,\n"
      "    the noncharacters) U+FFFD.\n"
      "  - A cell that is \"<\", an address and \">\" (<name@example.org>: text, @ and text, with no\n"
      "    white space, quotes or angle brackets) becomes a mail link, with or without --html; any\n"
      "    other text in angle brackets is text, or markup under --html.\n"
      "Bad input is reported with its line, and nothing is written.\n"
      "\n"
      "Paged output (--rows-per-page N, both modes) splits the table into pages of at most N rows:\n"
      "report.html, report-2.html, report-3.html, ... beside the --output name. Each page has the\n"
      "same head, banner, caption and header row; its caption says \"page K of N\" and links to the\n"
      "previous and the next page, and its footer link leads to the next page (the last page keeps\n"
      "the --link). Links are relative, so the folder can be moved or served as it is. The pages are\n"
      "put in place only once all of them are complete; then the pages of an older, longer set of\n"
      "the same name (report-7.html and on, where the new set ends at 6) are removed. A single page\n"
      "of more than 50,000 rows is written as asked, with a hint on standard error: a browser takes\n"
      "minutes to open it.\n"
      "\n"
      "Page styles (--style, both modes): classic, the default, is the page as it has always been:\n"
      "HTML 4.01 in ISO-8859-1 with a MARQUEE banner. modern is an HTML5 page in UTF-8 for today's\n"
      "readers: it reads well on a phone as on a desktop, in a dark scheme and on paper; the header\n"
      "row stays in view; numeric columns (every non-empty cell a number) are right-aligned; a click\n"
      "or Enter on a column's title sorts by it (ascending, descending, as written), and the search\n"
      "box keeps the rows that hold its text in any cell (case and accents aside). The banner scrolls\n"
      "gently, with a pause button, and stands still for readers who ask for less motion. Past 1,000\n"
      "rows the rest go into the page as compact data that its script shows a window of, so that\n"
      "a page of a million rows opens in about a second and sorts and searches them all; without\n"
      "script it shows its first 1,000 rows and says so. The page is one file with no outside parts;\n"
      "its Content-Security-Policy allows only its own style and script, and a link whose address\n"
      "is not http, https, mailto or relative is written as text. The demo application's own\n"
      "\"Create Html\" keeps the classic page.\n";

constexpr const char* kFooter
    = "\n"
      "Exit status: 0 when the page was written; 1 when it could not be written, or --open could\n"
      "not start the desktop's opener; 2 for a usage error or bad input. Nothing is written on\n"
      "status 2, and a page of any size is written in a few megabytes of memory. With --output -,\n"
      "a reader that stops early ends the program by SIGPIPE, as it does any filter (status 141 in\n"
      "the shell).\n"
      "\n"
      "Environment: SOURCE_DATE_EPOCH, when set, fixes the page's time stamp to that moment\n"
      "(whole seconds since 1970-01-01, shown in UTC), so that a page can be made again byte for\n"
      "byte; otherwise the stamp is the local time. QUORVEL_OPENER names a program that --open runs\n"
      "in place of xdg-open.\n"
      "\n"
      "Examples:\n"
      "  quorvel-page --rows 100 --scroll-text --output demo.html\n"
      "  quorvel-page --csv people.csv --output people.html --title People --open\n"
      "  quorvel-page --csv big.csv --output big.html --rows-per-page 10000\n"
      "  quorvel-page --csv big.csv --output big.html --style modern\n"
      "  some-report | quorvel-page --csv - --output - > report.html\n";

// The byte that --delimiter names, or nothing when it names none that can be one.
std::optional<char> DelimiterByte(std::string_view text)
{
    if (text == "\\t" || text == "tab")
        return '\t';
    if (text.size() != 1)
        return std::nullopt;
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte == '"' || byte == '\n' || byte == '\r' || byte == 0 || byte >= 0x80)
        return std::nullopt;
    return text[0];
}

// A set of pages is named after its first page: a device or a pipe has no folder of its own to
// hold the others (/dev/null would get a /dev/null-2).
bool IsDeviceOrPipe(const std::string& name)
{
    struct stat info { };
    return stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// What makes the options unusable together, or nothing.
std::string Conflict(const PageOptions& options, std::span<const CLI::Option* const> demoOptions,
    std::span<const CLI::Option* const> csvOptions)
{
    for (const CLI::Option* option : demoOptions)
        if (options.csv && option->count() != 0)
            return option->get_name() + " is for demo mode and does not go with --csv";
    for (const CLI::Option* option : csvOptions)
        if (!options.csv && option->count() != 0)
            return option->get_name() + " is for CSV mode and needs --csv";
    if (options.linkText && !options.link)
        return "--link-text needs --link";
    if (options.csv && options.csv->empty())
        return "--csv needs a file name, or - for standard input";
    if (options.csv && !options.output)
        return "--output is required with --csv";
    if (options.output && options.output->empty())
        return "--output needs a file name, or - for standard output";
    if (options.open && options.output == "-")
        return "--open needs a page file, not standard output";
    if (options.rowsPerPage != 0 && options.output == "-")
        return "--rows-per-page needs a page file, not standard output";
    if (options.rowsPerPage != 0 && options.output && IsDeviceOrPipe(*options.output))
        return "--rows-per-page needs a page file, not the device or pipe \"" + *options.output + "\"";
    if (!options.csv && options.columns.empty())
        return "--columns must not be empty";
    if (!options.csv && options.rows.empty())
        return "--rows must not be empty";
    return {};
}

}  // namespace

std::optional<int> ParsePageOptions(int argc, const char* const* argv, PageOptions& options)
{
    CLI::App app(kDescription, std::string(kProgramName));
    app.footer(kFooter);
    app.get_formatter()->column_width(26);
    app.set_version_flag("--version", std::string(QUORVEL_VERSION), "Print the version and exit");

    const std::string demoGroup = "Demo mode";
    const std::string csvGroup = "CSV mode";
    std::optional<std::string> delimiter;
    const std::string outputGroup = "Output";
    app.add_option("--output", options.output, "The page file, or - for standard output")
        ->type_name("FILE|-")
        ->group(outputGroup);
    app.add_flag("--open", options.open, "Hand the written page to the desktop")->group(outputGroup);
    app.add_option("--rows-per-page", options.rowsPerPage, "Split the table into pages of at most N rows")
        ->type_name("N")
        ->check(CLI::PositiveNumber)
        ->group(outputGroup);
    const std::map<std::string, PageStyle> styles = {{"classic", PageStyle::Classic}, {"modern", PageStyle::Modern}};
    app.add_option("--style", options.style, "The page's make: classic (the default) or modern, see above")
        ->type_name("classic|modern")
        ->transform(CLI::CheckedTransformer(styles))
        ->group(outputGroup);

    // Checked below rather than by the parser, for messages that say which mode an option is for.
    const CLI::Option* demoOptions[] = {
        app.add_option("--columns", options.columns, "The column field's text (default 5)")
            ->type_name("TEXT")
            ->group(demoGroup),
        app.add_option("--rows", options.rows, "The row field's text (default 20)")
            ->type_name("TEXT")
            ->group(demoGroup),
        app.add_flag("--scroll-text", options.scrollText, "Tick \"Insert Scrolltext\": the page gets a banner")
            ->group(demoGroup),
    };
    app.add_option("--csv", options.csv, "Read the table from FILE, or from standard input for -")
        ->type_name("FILE|-")
        ->group(csvGroup);
    const auto csvText = [&](const char* name, auto& target, const char* help, const char* type = "TEXT") {
        return app.add_option(name, target, help)->type_name(type)->group(csvGroup);
    };
    const CLI::Option* csvOptions[] = {
        csvText("--title", options.title, "The page's title (default: the CSV file's name)"),
        csvText("--author", options.author, "The page's author (default: none)"),
        csvText("--caption", options.caption, "The table's caption (default: the CSV file's name)"),
        csvText("--banner", options.banner, "A scrolling banner with this text (default: none)"),
        csvText("--link", options.link, "A link below the table to this URL (default: none)"),
        csvText("--link-text", options.linkText, "The link's text (default: the URL)"),
        csvText("--background", options.background, "The background colour (default #FFFFFF)", "COLOR"),
        csvText("--text-color", options.textColor, "The text colour (default #000000)", "COLOR"),
        app.add_flag("--html", options.html, "Take the texts as HTML: no escaping")->group(csvGroup),
        app.add_option(
               "--delimiter", delimiter, "The field delimiter: one character, or \\t or tab (default: see above)")
            ->type_name("CHAR")
            ->check(CLI::Validator(
                [](const std::string& text) {
                    return DelimiterByte(text) ? std::string()
                                               : "must be one ASCII character other than a quote or line break, or "
                                                 "\\t or tab for a tab, not \""
                            + text + "\"";
                },
                ""))
            ->group(csvGroup),
        app.add_option("--encoding", options.encoding,
               "The input's encoding as iconv names it, e.g. windows-1252 (default UTF-8)")
            ->type_name("NAME")
            ->check(CLI::Validator(
                [](const std::string& name) {
                    return InputDecoder::IsKnownEncoding(name)
                        ? std::string()
                        : "\"" + name + "\" is not an encoding this system knows; iconv --list names them";
                },
                ""))
            ->group(csvGroup),
        app.add_flag("--no-header", options.noHeader, "The first record is a row too; the columns are numbered")
            ->group(csvGroup),
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help() << std::flush;
        return kExitSuccess;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n' << std::flush;
        return kExitSuccess;
    } catch (const CLI::ParseError& error) {
        Report(std::string(error.what()) + " (see quorvel-page --help)");
        return kExitUsageError;
    }

    if (delimiter)
        options.delimiter = DelimiterByte(*delimiter);
    const std::string problem = Conflict(options, demoOptions, csvOptions);
    if (!problem.empty()) {
        Report(problem + " (see quorvel-page --help)");
        return kExitUsageError;
    }
    return std::nullopt;
}
