// quorvel-page from the outside: the built program run in a fresh folder, its files, output,
// messages and exit status checked against the generator driven in-process.
#include "ChildProcess.h"
#include "PageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable. Environment() copies from it, so a
// child starts with the variables of the test process.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// Two columns and two rows of Japanese in EUC-JP: Tokyo, Osaka; hello, world; a sentence, x.
constexpr std::string_view kEucJp
    = "\xC5\xEC\xB5\xFE,\xC2\xE7\xBA\xE5\n\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF,\xC0\xA4\xB3\xA6\n"
      "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xCA\xB8\xBE\xCF,x\n";

// 05.03.2004 14:07:09 UTC.
constexpr std::time_t kEpoch = 1078495629;
// The same second as kEpoch, in the form the child reads it. Run passes it by default, so the
// stamp of a written page matches that of a page made in-process with Stamp. The two constants
// must change together.
const std::string kEpochSetting = "SOURCE_DATE_EPOCH=1078495629";

// The clock given to the generator for expected pages. It converts in UTC, so the expected stamp
// does not depend on the time zone of the machine that runs the tests.
COleDateTime Stamp()
{
    return COleDateTime::FromUnixTimeUtc(kEpoch);
}

// What one run left behind. Run returns it with these defaults when no pseudo-terminal could be
// had, so a status of -1 fails the comparisons with 0, 1 or 2 that the tests make.
struct Outcome {
    // The exit status of the program, or 1000 plus the signal number when a signal ended it.
    int status = -1;
    std::string out;
    // For a run on a pseudo-terminal this holds what the terminal passed on, in which a line feed
    // arrives as CR and LF. Otherwise it is the content of the file that took standard error.
    std::string err;
};

// The environment of the test, with the variables that steer quorvel-page taken out and
// `settings` ("NAME=value") put in, in place of any of the same name.
std::vector<std::string> Environment(const std::vector<std::string>& settings)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // The name is compared together with its equals sign, so that a setting replaces only the
        // variable of exactly that name. "TZ=Asia/Tokyo" is cut to "TZ=", which matches an
        // inherited "TZ=UTC" but not "TZDIR=/x".
        const bool replaced = std::any_of(settings.begin(), settings.end(),
            [&](const std::string& setting) { return text.starts_with(setting.substr(0, setting.find('=') + 1)); });
        // The two steering variables are dropped even when no setting replaces them. A value
        // exported in the shell that starts the tests could otherwise change the stamp or the
        // opener, and an empty list of settings would not mean "unset".
        if (!text.starts_with("SOURCE_DATE_EPOCH=") && !text.starts_with("QUORVEL_OPENER=") && !replaced)
            result.emplace_back(text);
    }
    result.insert(result.end(), settings.begin(), settings.end());
    return result;
}

// Builds the array form that execve takes. The pointers lead into the strings of `texts`, so that
// vector must outlive the result and must not be changed in between.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    // The loop has to go by reference: pointers into a copy would dangle after each round, and
    // data() gives a writable char* only for a string that is not const.
    for (std::string& text : texts)
        result.push_back(text.data());
    // execve finds the end of the array by this null pointer, for the arguments and for the
    // environment alike.
    result.push_back(nullptr);
    return result;
}

// Puts each argument in brackets so that empty ones and blanks stay visible in a failure message:
// {"--rows", ""} becomes [--rows][].
std::string Join(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args)
        text += "[" + arg + "]";
    return text;
}

// Runs quorvel-page in a folder of its own, with files for its standard streams, or with
// standard error on a pseudo-terminal.
class QuorvelPage : public testing::Test {
protected:
    // Starts the program by fork and execve with m_folder as its working directory, then waits for
    // it and gathers status, output and messages. `input` becomes its standard input. Passing
    // `settings` replaces the default list, so a test that wants a fixed stamp beside its own
    // variable must name kEpochSetting again.
    Outcome Run(std::vector<std::string> args, const std::string& input = "",
        std::vector<std::string> settings = {kEpochSetting}, bool terminal = false)
    {
        // The program's path becomes argv[0], so tests list only the arguments after it. `args`
        // was taken by value, which leaves the caller's list as it was for later use in traces.
        args.insert(args.begin(), QUORVEL_PAGE);
        // Everything that allocates memory is prepared before the fork. The child is a copy of one
        // thread only, and a lock held by another thread at that moment would stay locked in it,
        // so between fork and execve it keeps to plain system calls.
        std::vector<std::string> environment = Environment(settings);
        std::vector<char*> argv = Pointers(args);
        std::vector<char*> envp = Pointers(environment);
        const std::string in = (m_streams / "in").string();
        const std::string out = (m_streams / "out").string();
        const std::string err = (m_streams / "err").string();
        const std::string folder = m_folder.Path().string();
        // The file is written even for empty input, because the child opens it in every run and
        // gives up when it is missing. A program that reads standard input then meets the end of
        // the file instead of the tester's keyboard.
        WriteFile(in, input);

        int master = -1;
        int slave = -1;
        // The terminal is opened before the fork so that the child inherits the slave end. On
        // failure the test is marked as failed and nothing is started.
        if (terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
            return {};
        }
        const pid_t child = fork();
        if (child == 0) {
            const int errFd = terminal ? slave : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // A failed open gives -1, which makes dup2 fail too, so one condition covers both. The
            // names of the streams were made from the temporary folder's path and are opened
            // before chdir changes the working directory.
            if (dup2(open(in.c_str(), O_RDONLY), 0) < 0
                || dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1) < 0 || dup2(errFd, 2) < 0
                || chdir(folder.c_str()) != 0)
                _exit(126);
            // execve comes back only when it failed, so the line after it is reached only then.
            // Statuses 126 and 127 lie apart from the 0, 1 and 2 that the tests expect, and _exit
            // leaves without running the exit handlers and flushing the stream buffers copied from
            // the test process.
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        Outcome outcome;
        // The label leaves out argv[0], so it reads as the command would be typed. It goes to
        // WaitForChild with the process to tell one run from another.
        const std::string what = "quorvel-page " + Join({args.begin() + 1, args.end()});
        // The terminal is drained before the wait. It buffers only a limited amount, and a child
        // that filled it would block in its write while the test waited for that child to end.
        if (terminal) {
            // The test's own copy of the slave end has to go first. The read below reports the end
            // only when no process holds the slave any more, so with this copy open it would never
            // come.
            close(slave);
            // Read until EIO, once the child is gone; a child that hangs is left to the bounded wait.
            const auto deadline = std::chrono::steady_clock::now() + kChildBound;
            char buffer[4096];
            for (;;) {
                // The time left is worked out anew in each round, so that a child which keeps
                // writing cannot stretch the bound by starting it again with every block.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                pollfd ready{master, POLLIN, 0};
                // Once the time is used up, poll is skipped and 0 stands for its timeout. A
                // negative time must not reach poll, which would take it as a request to wait
                // without limit.
                const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
                if (polled == 0)
                    break;
                if (polled < 0)
                    continue;  // a signal
                const ssize_t got = read(master, buffer, sizeof buffer);
                // Linux reports a terminal without a slave as -1 with EIO, so a failed read is the
                // ordinary way out here. Only a read broken off by a signal is tried again.
                if (got <= 0 && !(got < 0 && errno == EINTR))
                    break;
                if (got > 0)
                    outcome.err.append(buffer, static_cast<std::size_t>(got));
            }
            close(master);
        }
        const int status = WaitForChild(child, what);
        // The offset keeps the two kinds apart, because an exit status is at most 255. A run ended
        // by signal 9 gives 1009, which equals no status that a test expects.
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        // The files are read only after the child has ended, when its output is complete. If the
        // child gave up before it opened one, ReadFile finds nothing and the text is empty.
        outcome.out = ReadFile(out);
        if (!terminal)
            outcome.err = ReadFile(err);
        return outcome;
    }

    [[nodiscard]] fs::path File(const std::string& name) const { return m_folder / name; }
    [[nodiscard]] std::string Read(const std::string& name) const { return ReadFile(m_folder / name); }
    // Lists what lies in the working folder, with names relative to it. Folders are entries of
    // their own, so sub/named.html brings "sub" as well. A symbolic link is listed but not
    // entered.
    [[nodiscard]] std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder.Path()))
            names.push_back(entry.path().lexically_relative(m_folder.Path()).string());
        // A directory is read in no particular order, so the names are sorted here and expected
        // lists must be in byte order: "page-2.html" comes before "page.html" because '-' is 0x2D
        // and '.' is 0x2E.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The working directory of the program and the place of its input and output files. googletest
    // makes a new fixture for each test, so no test sees the files of another.
    TempFolder m_folder;
    // The files behind the standard streams lie outside m_folder. Otherwise Files() would list
    // "in", "out" and "err" beside the pages, and tests that expect an empty folder could not
    // tell.
    TempFolder m_streams;
};

// Takes the page through the generator's file output, so expected and actual pages are compared as
// bytes on disk. If writing fails, the expectation is recorded and the text returned is most
// likely empty, which fails the caller's comparison too.
std::string Written(Quorvel& page)
{
    TempFolder folder;
    EXPECT_TRUE(page.WriteToFile((folder / "expected.html").string()));
    return ReadFile(folder / "expected.html");
}

// The page of the demo's "Create Html" button for settled counts, made in-process.
std::string DemoPage(int columns, int rows, bool banner)
{
    Quorvel page("Test HTML table", "Author's name", "Test Table",
        banner ? "Scrolling text for your messages....." : "", "https://example.org/", "Link to a cewl site", "#C0C0C0",
        "#000000", &Stamp);
    // All five titles are given whatever `columns` is, and so are the five cells of each row
    // below. The same lists thus serve for each count, with `columns` passed on to the generator.
    page.AddHeadlineRow(columns, {"Column 1", "Column 2", "Column 3", "Column 4", "Column 5"});
    // Rows are numbered from 1, as the program does it: the first cell of a page reads "Row 1".
    for (int row = 1; row <= rows; ++row) {
        const std::string text = "Row " + std::to_string(row);
        page.AddCellRow({text, text, text, text, text});
    }
    return Written(page);
}

// The texts of an expected CSV page, already in the form in which they reach the generator, so
// markup must be given escaped where the program escapes it. The defaults are those of a run on
// in.csv without text options. Tests fill the struct by position, so a new field belongs at the
// end.
struct PageTexts {
    std::string title = "in.csv";
    std::string author;
    std::string caption = "in.csv";
    std::string banner;
    std::string link;
    std::string linkText;
    std::string background = "#FFFFFF";
    std::string textColor = "#000000";
};

// The page that the generator makes from these texts, exactly as given.
std::string GeneratorPage(const PageTexts& texts, const std::vector<std::string>& titles, const Rows& rows)
{
    // Nothing is escaped or filled in here. If the program treats a text wrongly, the difference
    // shows, because this side takes the expected result as the test spelled it.
    Quorvel page(texts.title, texts.author, texts.caption, texts.banner, texts.link, texts.linkText, texts.background,
        texts.textColor, &Stamp);
    page.SetMailLinks(false);  // CSV mode makes its own
    // The views point into `titles`, as those in the loop do into `row`. The vectors belong to the
    // caller and live until the page is written.
    const std::vector<std::string_view> titleViews(titles.begin(), titles.end());
    // The number of titles sets the number of columns. Rows are then passed at their own length,
    // so a record with fewer fields than titles is handed over short, not filled up with empty
    // cells.
    page.AddHeadlineRow(static_cast<int>(titles.size()), titleViews);
    for (const std::vector<std::string>& row : rows) {
        const std::vector<std::string_view> cells(row.begin(), row.end());
        page.AddCellRow(cells);
    }
    return Written(page);
}

// The line that follows a single page of `rows` data rows, `page` being its quoted name or "The page".
std::string LargePageHint(const std::string& page, int rows)
{
    // The text ends in a line feed because tests compare it with the whole of standard error. It
    // must follow the program's wording exactly, the advice on both options included.
    return "quorvel-page: " + page + " has " + std::to_string(rows)
        + " rows: a browser takes minutes to open it; --rows-per-page 10000 splits it into pages that open at once, "
          "and --style modern makes one page that opens at once\n";
}

// Every href of `page`, in order.
std::vector<std::string> Links(const std::string& page)
{
    std::vector<std::string> links;
    // The group takes what stands between the quotes, so href="page-2.html" gives page-2.html. The
    // value is returned as written in the page, with percent signs and character references left
    // undecoded.
    const std::regex href("href=\"([^\"]*)\"");
    for (auto match = std::sregex_iterator(page.begin(), page.end(), href); match != std::sregex_iterator(); ++match)
        links.push_back((*match)[1]);
    return links;
}

// Counts the places without overlap: "aa" is found twice in "aaaa". `part` must hold at least one
// character, because an empty one would be found at the same place without end.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace

// The expected page is spelled out here instead of being made in-process. A change in the
// generator alters both sides of the other comparisons alike and would pass them unseen, but it
// fails this one.
TEST_F(QuorvelPage, SmallestDemoPageIsByteExact)
{
    const std::string expected
        = "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head>\n"
          "  <title>Test HTML table</title>\n"
          "\n"
          "  <meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\">\n"
          "\n"
          "  <meta name=\"author\" content=\"Author's name\">\n"
          "</head><body bgcolor=\"#C0C0C0\" text=\"#000000\" link=\"#0000ee\" alink=\"#0000ee\" vlink=\"#551a8b\">\n"
          "<table width=\"95%\" border=\"1\" cellspacing=\"2\" cellpadding=\"2\" bgcolor=\"#ffffcc\" "
          "align=\"center\">\n"
          "\n"
          "\n"
          "<caption><big><big><big><big><b><u><font color=\"#000000\">Test Table</font><br></u></b></big></big></big>"
          "</big><br></caption>\n"
          "  <tbody>\n"
          "\n<tr>\n"
          "<th valign=\"bottom\" bgcolor=\"#EEEEEE\" align=\"center\"><big>Column 1<br></big></th>\n"
          "\n</tr>\n"
          "\n<tr>\n"
          "<td valign=\"middle\" bgcolor=\"#ffffcc\" align=\"center\">Row 1<br></td>\n"
          "\n</tr>\n"
          "</tbody>\n</table>\n<br>\n<br>\n<br>\n<br>\n<br>\n<font size=-3>\n<CENTER>\n"
          "<p><a href=\"https://example.org/\">Link to a cewl site</a></p>\n"
          "<hr width = \"20%\"; heigth = \"5\">\n"
          "Page generated by Quorvel &copy; 2004<br>05.03.2004 14:07:09\n"
          "</CENTER>\n</body>\n</html>";
    // One column and one row keep the literal short, and without --scroll-text the page has no
    // banner block. The stamp at its foot is the second given by the default settings of Run.
    const Outcome outcome = Run({"--columns", "1", "--rows", "1", "--output", "page.html"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Read("page.html"), expected);
}

// The texts of --columns and --rows are read leniently: leading blanks, a plus sign and trailing
// letters are accepted, so "2xyz" is 2 and "   7" is 7. A text that gives no usable number falls
// back to 5 columns or 30 rows, which differs from the 20 rows of a run without --rows. Six
// columns also become 5.
TEST_F(QuorvelPage, DemoPagesFollowTheFieldTextsAsTheDialogDoes)
{
    struct Case {
        std::vector<std::string> args;
        int columns;
        int rows;
        bool banner;
    } cases[] = {
        {{}, 5, 20, false},
        {{"--scroll-text"}, 5, 20, true},
        {{"--columns", "3", "--rows", "1", "--scroll-text"}, 3, 1, true},
        {{"--columns", "2xyz", "--rows", "   7"}, 2, 7, false},
        {{"--columns", "abc", "--rows", "abc"}, 5, 30, false},
        {{"--columns", "   ", "--rows", " "}, 5, 30, false},
        {{"--columns", "0", "--rows", "0"}, 5, 30, false},
        {{"--columns", "6", "--rows", "-4"}, 5, 30, false},
        {{"--columns=-2", "--rows", "12abc"}, 5, 12, false},
        {{"--columns", "+4", "--rows", "+2"}, 4, 2, false},
        {{"--columns", "99999999999", "--rows", "-99999999999"}, 5, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Join(c.args));
        // The expected page is made from the settled numbers in the table, not from the texts, so
        // how the texts are read is tested in the program alone.
        const std::string expected = DemoPage(c.columns, c.rows, c.banner);

        // Each case runs twice, to a file and to standard output, and both must give the same
        // bytes. A line end or a message that slips into only one of the two ways would show here.
        std::vector<std::string> toFile = c.args;
        toFile.insert(toFile.end(), {"--output", "page.html"});
        const Outcome written = Run(toFile);
        EXPECT_EQ(written.status, 0);
        EXPECT_EQ(written.err, "");
        EXPECT_EQ(Read("page.html"), expected);

        std::vector<std::string> toOutput = c.args;
        toOutput.insert(toOutput.end(), {"--output", "-"});
        const Outcome printed = Run(toOutput);
        EXPECT_EQ(printed.status, 0);
        EXPECT_EQ(printed.out, expected);
    }
}

TEST_F(QuorvelPage, DemoOutputNameMayCarryAFolder)
{
    // The folder has to be there before the runs. The program makes none, as the failure for
    // missing/page.html in the next test shows.
    fs::create_directory(File("sub"));
    // An empty `output` stands for a run without --output. That run alone picks the file name
    // itself, and so it alone reports where the page went. The name "./-" means a file called "-",
    // while a bare "-" means standard output.
    struct Case {
        std::string output;
        std::string file;
        std::string message = "";
    } cases[] = {
        {"", "TestTableFile.html",
            "quorvel-page: Wrote the demo page to \"" + File("TestTableFile.html").string()
                + "\"; quorvel-page --help tells how to make a page from a CSV file\n"},
        {"sub/named.html", "sub/named.html"},
        {(m_folder / "sub/absolute.html").string(), "sub/absolute.html"},
        {"./-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const Outcome outcome = c.output.empty() ? Run({}) : Run({"--output", c.output});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.message);
        EXPECT_EQ(Read(c.file), DemoPage(5, 20, false));
    }
    // Nothing is removed between the cases, so this list shows the files of all four runs
    // together. A stray file from any of them, such as one left from writing the page, would
    // appear in it.
    EXPECT_EQ(
        Files(), (std::vector<std::string>{"-", "TestTableFile.html", "sub", "sub/absolute.html", "sub/named.html"}));
}

// Status 1 stands for a page that could not be written, 2 for a command line that cannot be
// carried out. --rows-per-page is read strictly: "10x" and "+5" are refused here, whereas --rows
// takes such texts. Cases with conflicting options also fix which of the faults is told.
TEST_F(QuorvelPage, FailuresWriteNothingAndSayWhyOnOneLine)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // the whole of standard error, or its start when it ends in "..."
    } cases[] = {
        {{"--output", "missing/page.html"}, 1,
            "quorvel-page: Could not write \"missing/page.html\": No such file or directory\n"},
        {{"--columns", "", "--output", "page.html"}, 2,
            "quorvel-page: --columns must not be empty (see quorvel-page --help)\n"},
        {{"--rows", "", "--output", "page.html"}, 2,
            "quorvel-page: --rows must not be empty (see quorvel-page --help)\n"},
        {{"--rows-per-page", "10", "--output", "-"}, 2,
            "quorvel-page: --rows-per-page needs a page file, not standard output (see quorvel-page --help)\n"},
        {{"--csv", "in.csv", "--rows-per-page", "10", "--output", "-"}, 2,
            "quorvel-page: --rows-per-page needs a page file, not standard output (see quorvel-page --help)\n"},
        {{"--rows-per-page", "10", "--output", "/dev/null"}, 2,
            "quorvel-page: --rows-per-page needs a page file, not the device or pipe \"/dev/null\" (see "
            "quorvel-page --help)\n"},
        {{"--rows-per-page", "0", "--output", "page.html"}, 2,
            "quorvel-page: --rows-per-page takes a whole number of rows, 1 or more: got \"0\" (see quorvel-page "
            "--help)\n"},
        {{"--rows-per-page", "-3", "--output", "page.html"}, 2,
            "quorvel-page: --rows-per-page takes a whole number of rows, 1 or more: got \"-3\" (see quorvel-page "
            "--help)\n"},
        {{"--rows-per-page", "abc", "--output", "page.html"}, 2,
            "quorvel-page: --rows-per-page takes a whole number of rows, 1 or more: got \"abc\" (see quorvel-page "
            "--help)\n"},
        {{"--rows-per-page", "10x", "--output", "page.html"}, 2,
            "quorvel-page: --rows-per-page takes a whole number of rows, 1 or more: got \"10x\" (see quorvel-page "
            "--help)\n"},
        {{"--rows-per-page", "", "--output", "page.html"}, 2,
            "quorvel-page: --rows-per-page takes a whole number of rows, 1 or more: got \"\" (see quorvel-page "
            "--help)\n"},
        {{"--rows-per-page", "+5", "--output", "page.html"}, 2,
            "quorvel-page: --rows-per-page takes a whole number of rows, 1 or more: got \"+5\" (see quorvel-page "
            "--help)\n"},
        {{"--rows-per-page", "99999999999999999999", "--output", "page.html"}, 2,
            "quorvel-page: --rows-per-page takes a whole number of rows, 1 or more: got \"99999999999999999999\", "
            "which is too large (see quorvel-page --help)\n"},
        {{"--bogus"}, 2, "quorvel-page: The following argument was not expected: --bogus (see quorvel-page --help)\n"},
        {{"in.csv", "page.html"}, 2,
            "quorvel-page: The following arguments were not expected: in.csv page.html (see quorvel-page --help)\n"},
        {{"--csv", "in.csv", "page.html"}, 2,
            "quorvel-page: The following argument was not expected: page.html (see quorvel-page --help)\n"},
        {{"--csv", "in.csv"}, 2,
            "quorvel-page: --output is required with --csv, e.g. --output in.html (see quorvel-page --help)\n"},
        {{"in.csv"}, 2,
            "quorvel-page: --output is required with --csv, e.g. --output in.html (see quorvel-page --help)\n"},
        {{"--csv", "-"}, 2,
            "quorvel-page: --output is required with --csv, e.g. --output page.html (see quorvel-page --help)\n"},
        {{"--csv", "in.csv", "--rows", "3", "--output", "page.html"}, 2,
            "quorvel-page: --rows is for demo mode and does not go with --csv (see quorvel-page --help)\n"},
        {{"--title", "T", "--output", "page.html"}, 2,
            "quorvel-page: --title is for CSV mode and needs --csv (see quorvel-page --help)\n"},
        {{"--csv", "in.csv", "--link-text", "T", "--output", "page.html"}, 2,
            "quorvel-page: --link-text needs --link (see quorvel-page --help)\n"},
        {{"--output", ""}, 2,
            "quorvel-page: --output needs a file name, or - for standard output (see quorvel-page --help)\n"},
        {{"--open", "--output", "-"}, 2,
            "quorvel-page: --open needs a page file, not standard output (see quorvel-page --help)\n"},
        {{"--delimiter", ";", "--output", "page.html"}, 2,
            "quorvel-page: --delimiter is for CSV mode and needs --csv (see quorvel-page --help)\n"},
        {{"--no-header", "--output", "page.html"}, 2,
            "quorvel-page: --no-header is for CSV mode and needs --csv (see quorvel-page --help)\n"},
        {{"--encoding", "latin1", "--output", "page.html"}, 2,
            "quorvel-page: --encoding is for CSV mode and needs --csv (see quorvel-page --help)\n"},
        {{"--csv", "in.csv", "--encoding", "utf-9", "--output", "page.html"}, 2,
            "quorvel-page: --encoding: \"utf-9\" is not an encoding this system knows; iconv --list names them (see "
            "quorvel-page --help)\n"},
        {{"--csv", "in.csv", "--encoding", "WCHAR_T", "--output", "page.html"}, 2,
            "quorvel-page: --encoding: \"WCHAR_T\" is no encoding of a text file: its units are wider than a byte, in "
            "an order it does not state; name one that does, such as UTF-16LE or UTF-32BE, or UTF-16 for a file "
            "that starts with a byte-order mark (see quorvel-page --help)\n"},
        {{"--csv", "in.csv", "--encoding", "UCS-4", "--output", "page.html"}, 2,
            "quorvel-page: --encoding: \"UCS-4\" is no encoding of a text file: ..."},
        {{"--csv", "in.csv", "--delimiter", ";;", "--output", "page.html"}, 2,
            "quorvel-page: --delimiter: must be one ASCII character other than a quote or line break, or \\t or tab "
            "for a tab, not \";;\" (see quorvel-page --help)\n"},
        {{"--csv", "in.csv", "--delimiter", "\"", "--output", "page.html"}, 2,
            "quorvel-page: --delimiter: must be one ASCII character other than a quote or line break, or \\t or tab "
            "for a tab, not \"\"\" (see quorvel-page --help)\n"},
        {{"--csv", "in.csv", "--delimiter", "\xA7", "--output", "page.html"}, 2, "quorvel-page: --delimiter: ..."},
        {{"--csv", "in.csv", "--max-field-size", "0", "--output", "page.html"}, 2,
            "quorvel-page: --max-field-size: must be a size above 0: digits, then K, M or G or nothing for bytes, not "
            "\"0\" (see quorvel-page --help)\n"},
        {{"--csv", "in.csv", "--max-field-size", "1T", "--output", "page.html"}, 2,
            "quorvel-page: --max-field-size: ..."},
        {{"--csv", "in.csv", "--max-field-size", "-1", "--output", "page.html"}, 2,
            "quorvel-page: --max-field-size: ..."},
        {{"--csv", "in.csv", "--max-field-size", "99999999999999999999", "--output", "page.html"}, 2,
            "quorvel-page: --max-field-size: ..."},
        {{"--max-field-size", "1M", "--output", "page.html"}, 2, "quorvel-page: --max-field-size is for CSV mode ..."},
        {{"--csv", "in.csv", "--delimiter", "\x80", "--output", "page.html"}, 2, "quorvel-page: --delimiter: ..."},
        {{"--csv", "in.csv", "--delimiter", "\xC2\xA7", "--output", "page.html"}, 2,
            "quorvel-page: --delimiter: must be one ASCII character other than a quote or line break, or \\t or tab "
            "for a tab, not \"\xC2\xA7\" (see quorvel-page --help)\n"},
    };
    // The input is a good one, so a case that names it fails for its options and not for the file.
    // It is also the one file that may be in the folder afterwards.
    WriteFile(File("in.csv"), "a\nb\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(Join(c.args));
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, "");
        // The three dots are cut off both lengths, so only the start of the message counts. This
        // serves cases whose full wording another case already checks.
        if (c.message.ends_with("..."))
            EXPECT_EQ(outcome.err.substr(0, c.message.size() - 3), c.message.substr(0, c.message.size() - 3));
        else
            EXPECT_EQ(outcome.err, c.message);
        // Messages compared by their start could go on over several lines. Counting line feeds
        // holds those to one line as well.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
        // This runs after each case, so a page that was begun and then given up is found at the
        // case that left it. It also proves that in.csv survived.
        EXPECT_EQ(Files(), std::vector<std::string>{"in.csv"});
    }
}

// Both options print to standard output and end with status 0. Without arguments the program would
// write its demo page, so the empty folder at the end shows that they come before any page is
// made.
TEST_F(QuorvelPage, VersionAndHelp)
{
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quorvel-page 1.0.0.1\n");
    EXPECT_EQ(version.err, "");

    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // A sample from all parts of the help: options of both modes, the rules for reading CSV, the
    // environment variable and the exit status. An option that loses its description drops out
    // here.
    for (const char* word : {"--columns", "--rows", "--scroll-text", "--output", "--open", "--csv", "--title",
             "--author", "--caption", "--banner", "--link", "--link-text", "--background", "--text-color", "--html",
             "--delimiter", "--encoding", "--no-header", "CR and CRLF become LF", "\"a\" ,b reads as \"a \"",
             "--version", "SOURCE_DATE_EPOCH", "Exit status", "--rows-per-page", "report-2.html"}) {
        SCOPED_TRACE(word);
        EXPECT_NE(help.out.find(word), std::string::npos);
    }
    // Ours in words, and fit for a terminal of 80 columns.
    EXPECT_EQ(help.out.find(":POSITIVE"), std::string::npos);
    // The loop measures each line up to its line feed, which does not count towards the 80. The
    // length is in bytes, which equals columns as long as the help is plain ASCII.
    std::size_t lineStart = 0;
    for (std::size_t end = help.out.find('\n'); end != std::string::npos; end = help.out.find('\n', lineStart)) {
        EXPECT_LE(end - lineStart, 80U) << help.out.substr(lineStart, end - lineStart);
        lineStart = end + 1;
    }
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

// SOURCE_DATE_EPOCH fixes the stamp of the page, shown in UTC. Without it the current local time
// is used. A value that is set but malformed stops the run instead of falling back to the clock.
TEST_F(QuorvelPage, TimeStampIsSourceDateEpochInUtcOrElseTheLocalTime)
{
    struct Case {
        const char* epoch;
        const char* shown;  // "20" and two digits of the year, whatever the century
    } cases[] = {
        {"1099999999", "09.11.2004 11:33:19"},
        {"0", "01.01.2070 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.epoch);
        // The time zone is set nine hours ahead of UTC on purpose. A program that showed local
        // time would print 20:33:19 for the first case instead of 11:33:19, so the test does not
        // depend on where it runs.
        const Outcome fixed
            = Run({"--output", "-"}, "", {std::string("SOURCE_DATE_EPOCH=") + c.epoch, "TZ=Asia/Tokyo"});
        EXPECT_EQ(fixed.status, 0);
        EXPECT_NE(fixed.out.find("<br>" + std::string(c.shown) + "\n</CENTER>"), std::string::npos);
    }

    // The empty list leaves both steering variables unset, so the page takes the real clock. Its
    // value cannot be known beforehand, and only the shape of the stamp is checked.
    const Outcome local = Run({"--output", "-"}, "", {});
    EXPECT_EQ(local.status, 0);
    EXPECT_TRUE(
        std::regex_search(local.out, std::regex("<br>\\d\\d\\.\\d\\d\\.20\\d\\d \\d\\d:\\d\\d:\\d\\d\n</CENTER>")));

    // Signs, blanks, fractions and exponents are refused, and so is an empty value. The last two
    // texts consist of digits alone and are refused too, so being a number is not enough.
    for (const char* malformed :
        {"", "abc", "-1", "+1", " 1", "1 ", "1.5", "1e9", "253402300800", "99999999999999999999999"}) {
        SCOPED_TRACE(malformed);
        // Both modes must check the variable. The CSV run gets a valid record on standard input,
        // which leaves the variable as its only fault.
        for (const std::vector<std::string>& mode :
            {std::vector<std::string>{"--output", "page.html"}, {"--csv", "-", "--output", "page.html"}}) {
            const Outcome outcome = Run(mode, "a\n", {std::string("SOURCE_DATE_EPOCH=") + malformed});
            EXPECT_EQ(outcome.status, 2);
            EXPECT_EQ(outcome.err,
                "quorvel-page: SOURCE_DATE_EPOCH must be whole seconds since 1970 in decimal digits, not \""
                    + std::string(malformed) + "\"\n");
            // The variable has to be checked before the page file is created, because even an
            // empty page.html would show up here.
            EXPECT_EQ(Files(), std::vector<std::string>{});
        }
    }
}

// Each case gives the bytes of a CSV file and, written by hand, the texts and records that should
// come of it. The generator turns those into the expected page, so the table tests the reading,
// converting and escaping, while the page's layout is left to the byte-exact test.
TEST_F(QuorvelPage, CsvPagesCarryTheRecordsAsTheGeneratorTakesThem)
{
    struct Case {
        const char* name;
        // The bytes as they lie in the file. Texts with zero bytes, such as the UTF-16 ones, are
        // made with an explicit length, since a plain literal would end at the first zero; the
        // length must be changed along with the text.
        std::string csv;
        std::vector<std::string> args;
        // Left as {} this means the defaults of PageTexts, that is the file name as title and
        // caption. Escaped text is expected without --html. A text that spells a name of the
        // template, such as #TIME#, is expected with the opening # as &#35;, while "#1" stays as
        // it is.
        PageTexts texts;
        std::vector<std::string> titles;
        // The records after the titles, without the blank lines, which are skipped. A line of
        // blanks or tabs is no blank line and makes a record with one field.
        Rows rows;
        // Further bytes that the page must hold. They pin what the comparison alone would leave
        // open, since the generator encodes both sides: the page is ISO-8859-1, so U+00EB is
        // written as the byte 0xEB and the euro sign as &#8364;.
        std::string contains = "";
        std::string input = "in.csv";
    } cases[] = {
        {"plain", "a,b\n1,2\n3,4\n", {}, {}, {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"header only", "a,b,c\n", {}, {}, {"a", "b", "c"}, {}},
        {"quoting", "a,\"b,c\"\n\"x \"\"y\"\"\",z\n", {}, {}, {"a", "b,c"}, {{"x &quot;y&quot;", "z"}}},
        {"line breaks in fields", "h,i\n\"l1\nl2\",\"\r\nx\ry\"\n", {}, {}, {"h", "i"}, {{"l1<br>l2", "<br>x<br>y"}}},
        {"line breaks in fields under --html", "h,\"i\nj\"\n\"l1\nl2\",x\n", {"--html"}, {}, {"h", "i\nj"},
            {{"l1\nl2", "x"}}},
        {"line breaks in titles", "\"h\ni\"\n1\n", {}, {}, {"h<br>i"}, {{"1"}}},
        {"CRLF", "h1,h2\r\n1,2\r\n\"a\r\nb\",c\r\n", {}, {}, {"h1", "h2"}, {{"1", "2"}, {"a<br>b", "c"}}},
        {"byte-order mark", "\xEF\xBB\xBFh\nv\n", {}, {}, {"h"}, {{"v"}}},
        {"CR line ends", "h1,h2\r1,2\r\"a\rb\",c\r", {}, {}, {"h1", "h2"}, {{"1", "2"}, {"a<br>b", "c"}}},
        {"mixed line ends", "h\r\n1\r2\n3", {}, {}, {"h"}, {{"1"}, {"2"}, {"3"}}},
        {"blank lines skipped", "\n\r\nh,i\n\n1,2\r\r\n\n", {}, {}, {"h", "i"}, {{"1", "2"}}},
        {"a line of blanks is a record", "h,i\n \t\n1,2\n", {}, {}, {"h", "i"}, {{" \t"}, {"1", "2"}}},
        {"quoted first record", "\"id\",\"note; a; b\"\n\"1\",\"x\"\n", {}, {}, {"id", "note; a; b"}, {{"1", "x"}}},
        {"semicolons the records agree on", "Artikel;Preis, netto\nTee;3,50\nKaffee;4,20\n", {}, {},
            {"Artikel", "Preis, netto"}, {{"Tee", "3,50"}, {"Kaffee", "4,20"}}},
        {"a separator line", "sep=;\na,b;c\n1;2\n", {}, {}, {"a,b", "c"}, {{"1", "2"}}},
        {"a separator line with CRLF", "\xEF\xBB\xBFsep=|\r\na;b|c\r\n", {}, {}, {"a;b", "c"}, {}},
        {"a separator line and --delimiter", "sep=;\na,b;c\n", {"--delimiter", ","}, {}, {"a", "b;c"}, {}},
        {"--skip-lines", "Statistics office\r\nTable 3\n\"a\";b\n1;2\n", {"--skip-lines", "2"}, {}, {"a", "b"},
            {{"1", "2"}}},
        {"--skip-lines 0", "a,b\n", {"--skip-lines", "0"}, {}, {"a", "b"}, {}},
        {"semicolons found", "a;b\n1,5;\"x;y\"\n", {}, {}, {"a", "b"}, {{"1,5", "x;y"}}},
        {"tabs found", "a\tb,c\tx\n1\t2\n", {}, {}, {"a", "b,c", "x"}, {{"1", "2"}}},
        {"bars found", "a|b|c\n1|2|3\n", {}, {}, {"a", "b", "c"}, {{"1", "2", "3"}}},
        {"comma on a tie", "a;b,c\n", {}, {}, {"a;b", "c"}, {}},
        {"--delimiter", "a,b;c\n1;2\n", {"--delimiter", ";"}, {}, {"a,b", "c"}, {{"1", "2"}}},
        {"--delimiter tab", "a;b\tc\n", {"--delimiter", "tab"}, {}, {"a;b", "c"}, {}},
        {"--delimiter \\t", "a;b\tc\n", {"--delimiter", "\\t"}, {}, {"a;b", "c"}, {}},
        {"--delimiter of another character", "a:b\n", {"--delimiter", ":"}, {}, {"a", "b"}, {}},
        {"UTF-16LE byte-order mark", std::string("\xFF\xFEh\0;\0\xE9\0\n\0\xAC\x20;\0x\0", 16), {}, {},
            {"h", "\xC3\xA9"}, {{"\xE2\x82\xAC", "x"}}},
        {"UTF-16BE byte-order mark", std::string("\xFE\xFF\0h\0\r\0\n\xD8\x3D\xDE\x00", 12), {}, {}, {"h"},
            {{"\xF0\x9F\x98\x80"}}},
        {"UTF-16LE without a byte-order mark", std::string("h\0;\0\xE9\0\n\0\xAC\x20;\0x\0", 14), {}, {},
            {"h", "\xC3\xA9"}, {{"\xE2\x82\xAC", "x"}}},
        {"UTF-16BE without a byte-order mark", std::string("\0h\0\n\0v", 6), {}, {}, {"h"}, {{"v"}}},
        {"--encoding euc-jp, as the hint says", std::string(kEucJp), {"--encoding", "euc-jp"}, {},
            {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE5\xA4\xA7\xE9\x98\xAA"},
            {{"\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF", "\xE4\xB8\x96\xE7\x95\x8C"},
                {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0", "x"}}},
        {"--encoding macintosh, as the hint says", "Name,Prix\nCaf\x8E,3\nGar\x8Don,5\n", {"--encoding", "macintosh"},
            {}, {"Name", "Prix"}, {{"Caf\xC3\xA9", "3"}, {"Gar\xC3\xA7on", "5"}}},
        {"--encoding windows-1252", "caf\xE9,\x80\n\x93q\x94,x\n", {"--encoding", "windows-1252"}, {},
            {"caf\xC3\xA9", "\xE2\x82\xAC"}, {{"\xE2\x80\x9Cq\xE2\x80\x9D", "x"}}},
        {"--encoding iso-8859-15", "\xA4\n", {"--encoding", "iso-8859-15"}, {}, {"\xE2\x82\xAC"}, {}},
        {"--encoding windows-1255, which holds its last character back", "h\n\xE0", {"--encoding", "windows-1255"}, {},
            {"h"}, {{"\xD7\x90"}}, "&#1488;<br></td>"},
        {"--encoding utf-16le", std::string("h\0\n\0", 4), {"--encoding", "utf-16le"}, {}, {"h"}, {}},
        {"--no-header", "a,b\n1\n", {"--no-header"}, {}, {"Column 1", "Column 2"}, {{"a", "b"}, {"1"}}},
        {"--no-header, escaped", "<b> x,&\n", {"--no-header"}, {}, {"Column 1", "Column 2"},
            {{"&lt;b&gt; x", "&amp;"}}},
        {"what a page cannot show", std::string("h\x01,\x7F\n\0,\xC2\x85|\xEF\xBF\xBE\n", 14), {}, {},
            {"h&#65533;", "&#65533;"}, {{"&#65533;", "&#65533;|&#65533;"}}},
        {"tab stays, a line feed is a line break", "h\n\"a\tb\nc\"\n", {}, {}, {"h"}, {{"a\tb<br>c"}}},
        {"C1 controls from iso-8859-1", "h\n\x85\x9F\xA0\n", {"--encoding", "iso-8859-1"}, {}, {"h"},
            {{"&#65533;&#65533;\xC2\xA0"}}},
        {"short records", "a,b,c\n1\n1,2\n\n", {}, {}, {"a", "b", "c"}, {{"1"}, {"1", "2"}}},
        {"mail links", "m\n<a;x@b.org>\n<a@b.org>\n<x&y@b.org>\n<>\n<\n<b>z</b>\n<a b@c>\n<\xC3\xA9@b.org>\n", {}, {},
            {"m"},
            {{"<a href=\"mailto:a%3Bx@b.org\">a;x@b.org</a>"}, {"<a href=\"mailto:a@b.org\">a@b.org</a>"},
                {"<a href=\"mailto:x%26y@b.org\">x&amp;y@b.org</a>"}, {"&lt;&gt;"}, {"&lt;"}, {"&lt;b&gt;z&lt;/b&gt;"},
                {"&lt;a b@c&gt;"}, {"<a href=\"mailto:%C3%A9@b.org\">\xC3\xA9@b.org</a>"}},
            "<a href=\"mailto:%C3%A9@b.org\">\xE9@b.org</a>"},
        {"mail links with --html", "m,n\n<i id=\"c\">x</i>,<b>y</b>\n<a@b.org>,<a b>\n<br>,<o'brien@b.org>\n",
            {"--html"}, {}, {"m", "n"},
            {{"<i id=\"c\">x</i>", "<b>y</b>"}, {"<a href=\"mailto:a@b.org\">a@b.org</a>", "<a b>"},
                {"<br>", "<a href=\"mailto:o'brien@b.org\">o'brien@b.org</a>"}}},
        {"markup escaped", "<b>,\"x\"\"y\"\n&amp;,<i>z</i> w\n", {}, {}, {"&lt;b&gt;", "x&quot;y"},
            {{"&amp;amp;", "&lt;i&gt;z&lt;/i&gt; w"}}},
        {"markup kept with --html", "<b>,\"x\"\"y\"\n&amp;,<i>z</i> w\n", {"--html"}, {}, {"<b>", "x\"y"},
            {{"&amp;", "<i>z</i> w"}}, "<big><b><br></big></th>"},
        {"non-ASCII", "Zo\xC3\xAB,\xE2\x82\xAC\n\xC3\x84,\xF0\x9F\x98\x80\n", {}, {}, {"Zo\xC3\xAB", "\xE2\x82\xAC"},
            {{"\xC3\x84", "\xF0\x9F\x98\x80"}},
            "<big>Zo\xEB<br></big></th>\n<th valign=\"bottom\" bgcolor=\"#EEEEEE\" "
            "align=\"center\"><big>&#8364;<br>"},
        {"texts given with what a page cannot show", "h\n",
            {"--title", "T\x01", "--caption", "C\xC2\x9F", "--author", "a\nb\tc", "--banner", "B\x7F"},
            {"T&#65533;", "a&#10;b&#9;c", "C&#65533;", "B&#65533;", "", "", "#FFFFFF", "#000000"}, {"h"}, {}},
        {"every text given, escaped", "h\nv\n",
            {"--title", "T<&>", "--author", "A\"B", "--caption", "<C>", "--banner", "S&S", "--link",
                "https://x.org/?a=1&b=\"2\"", "--link-text", "<L>", "--background", "#C0C0C0\"x", "--text-color",
                "red>"},
            {"T&lt;&amp;&gt;", "A&quot;B", "&lt;C&gt;", "S&amp;S", "https://x.org/?a=1&amp;b=&quot;2&quot;",
                "&lt;L&gt;", "#C0C0C0&quot;x", "red&gt;"},
            {"h"}, {{"v"}}},
        {"every text given, as HTML", "h\nv\n",
            {"--html", "--title", "T<&>", "--author", "A", "--caption", "<i>C</i>", "--banner", "<b>S</b>", "--link",
                "https://x.org/?a=1&amp;b=2", "--link-text", "<L>", "--background", "#C0C0C0", "--text-color", "red"},
            {"T<&>", "A", "<i>C</i>", "<b>S</b>", "https://x.org/?a=1&amp;b=2", "<L>", "#C0C0C0", "red"}, {"h"},
            {{"v"}}},
        {"texts and cells that name parts of the template", "h\n#TIME#\n",
            {"--author", "#MARQUEE#", "--banner", "B#SCROLLTEXT#", "--background", "#MARQUEE#", "--title", "#CAPTION#",
                "--caption", "#TITLE#", "--link", "#LINKTEXT#", "--link-text", "#TIME#", "--text-color", "#BKCOLOR#"},
            {"&#35;CAPTION#", "&#35;MARQUEE#", "&#35;TITLE#", "B&#35;SCROLLTEXT#", "&#35;LINKTEXT#", "&#35;TIME#",
                "&#35;MARQUEE#", "&#35;BKCOLOR#"},
            {"h"}, {{"&#35;TIME#"}}, "<meta name=\"author\" content=\"&#35;MARQUEE#\">"},
        {"a # that names no part", "#h\n#1\n", {"--title", "#1 #TIME", "--background", "#C0C0C0"},
            {"#1 #TIME", "", "in.csv", "", "", "", "#C0C0C0", "#000000"}, {"#h"}, {{"#1"}}},
        {"link text defaults to the link", "h\n", {"--link", "https://example.org/"},
            {"in.csv", "", "in.csv", "", "https://example.org/", "https://example.org/", "#FFFFFF", "#000000"}, {"h"},
            {}},
        {"file name with markup", "h\n", {},
            {"a&lt;&amp;&gt;.csv", "", "a&lt;&amp;&gt;.csv", "", "", "", "#FFFFFF", "#000000"}, {"h"}, {}, "",
            "a<&>.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(File(c.input), c.csv);
        // The case's own options follow the file names. An option that takes a value must
        // therefore bring it along in `args`.
        std::vector<std::string> args = {"--csv", c.input, "--output", "page.html"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        const std::string page = Read("page.html");
        EXPECT_EQ(page, GeneratorPage(c.texts, c.titles, c.rows));
        EXPECT_NE(page.find(c.contains), std::string::npos);
        // In fields CR and CRLF count as one line break, which becomes <br> or, under --html, a
        // line feed. No carriage return of the input may therefore reach the page.
        EXPECT_EQ(page.find('\r'), std::string::npos);
        fs::remove(File(c.input));
    }
}

// Without --html a link is plain text too: no script, no document of its own, however a browser
// would find its scheme.
TEST_F(QuorvelPage, PlainTextLinksAreWebMailAndRelativeLinks)
{
    // A text before the first colon is a scheme unless a slash, question mark or # comes earlier,
    // so "a:b/../c" is refused though it looks like a path. Browsers drop leading control
    // characters and blanks, and tabs and line breaks anywhere, so the program must find the
    // scheme in "java\tscr\nipt:" too.
    struct Case {
        std::string link;
        bool html;
        int status;
    } cases[] = {
        {"https://example.org/", false, 0},
        {"HTTP://example.org/", false, 0},
        {"mailto:ann@b.example", false, 0},
        {"ftp://example.org/x", false, 0},
        {"page-2.html", false, 0},
        {"/x/y.html", false, 0},
        {"?q=1", false, 0},
        {"#top", false, 0},
        {"//example.org/x", false, 0},
        {"a:b/../c", false, 2},
        {"javascript:alert(1)", false, 2},
        {"JavaScript:alert(1)", false, 2},
        {"  javascript:alert(1)", false, 2},
        {"\x01\x1Fjavascript:alert(1)", false, 2},
        {"java\tscr\nipt:alert(1)", false, 2},
        {"data:text/html,<b>x</b>", false, 2},
        {"DATA:text/html,x", false, 2},
        {"vbscript:x", false, 2},
        {"javascript:alert(1)", true, 0},
        {"data:text/html,x", true, 0},
    };
    WriteFile(File("in.csv"), "h\nv\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link + (c.html ? " with --html" : ""));
        std::vector<std::string> args = {"--csv", "in.csv", "--output", "page.html", "--link", c.link};
        // With --html the link is taken as the caller's own markup and its scheme is not judged.
        // The last two cases use links that are refused without the option.
        if (c.html)
            args.emplace_back("--html");
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, c.status);
        if (c.status == 2) {
            // The message is checked in two pieces, around the scheme it names. The table gives no
            // scheme of its own, so the text between the pieces is not compared.
            EXPECT_NE(outcome.err.find("quorvel-page: --link \"" + c.link + "\" has the scheme \""), std::string::npos)
                << outcome.err;
            EXPECT_NE(outcome.err.find("\": without --html a link is http, https, mailto, ftp or relative"),
                std::string::npos);
            EXPECT_FALSE(fs::exists(File("page.html")));
        } else {
            EXPECT_EQ(outcome.err, "");
            // The removal proves that the page was made and also clears it. Without it the check
            // that a refused link leaves no page would find the one of an earlier case.
            EXPECT_TRUE(fs::remove(File("page.html")));
        }
    }
}

// A file name without --csv before it is taken as the CSV input, whether it comes first, last or
// after "--". The page must equal that of a --csv run, with the file's name as title and caption.
TEST_F(QuorvelPage, LoneFileNameIsTheCsvInput)
{
    WriteFile(File("teas.csv"), "x,y\n1,2\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"teas.csv", "--output", "page.html"},
             {"--output", "page.html", "teas.csv"}, {"--output", "page.html", "--", "teas.csv"}}) {
        SCOPED_TRACE(Join(args));
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        const PageTexts texts{"teas.csv", "", "teas.csv", "", "", "", "#FFFFFF", "#000000"};
        EXPECT_EQ(Read("page.html"), GeneratorPage(texts, {"x", "y"}, {{"1", "2"}}));
    }
}

// A file that comes out as one column was perhaps split by the wrong character. The program then
// names another delimiter that splits the first records evenly, but still makes the page and ends
// with status 0.
TEST_F(QuorvelPage, OneColumnThatAnotherDelimiterSplitsIsNoted)
{
    struct Case {
        std::string csv;
        std::vector<std::string> args;
        // Empty where no other delimiter fits: in "a;b\n1\n" the semicolon splits the first record
        // but not the second, so no advice is given. A tab is spelled out as a word, since the
        // character itself would not be seen.
        std::string message;
    } cases[] = {
        {"a;b\n1;2\n3;4\n", {"--delimiter", ","},
            "quorvel-page: in.csv was read as one column, split by \",\"; \";\" splits each of its first 3 records "
            "into "
            "2 fields (--delimiter ';')\n"},
        {"sep=,\na\tb\tc\n", {},
            "quorvel-page: in.csv was read as one column, split by \",\"; tab splits its first record into 3 fields "
            "(--delimiter tab)\n"},
        {"a;b\n1\n", {"--delimiter", ","}, ""},
        {"a\nb\n", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        WriteFile(File("in.csv"), c.csv);
        std::vector<std::string> args = {"--csv", "in.csv", "--output", "page.html"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, c.message);
        EXPECT_TRUE(fs::exists(File("page.html")));
    }
}

TEST_F(QuorvelPage, SkipLinesHoldsForStandardInputAndPages)
{
    std::string csv = "Preamble\nsecond line\nn\n";
    for (int row = 1; row <= 5; ++row)
        csv += std::to_string(row) + "\n";
    // Standard input is read twice for pages, from a kept copy: the lines are skipped both times.
    const Outcome outcome
        = Run({"--csv", "-", "--output", "page.html", "--skip-lines", "2", "--rows-per-page", "2"}, csv);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // The input came through standard input, so the folder holds pages only. The copy kept for the
    // second reading must not lie here.
    EXPECT_EQ(Files(), (std::vector<std::string>{"page-2.html", "page-3.html", "page.html"}));
    const std::string first = Read("page.html");
    EXPECT_NE(first.find("<big>n<br></big>"), std::string::npos);
    EXPECT_EQ(first.find("Preamble"), std::string::npos);
}

TEST_F(QuorvelPage, CsvFromStandardInputToStandardOutput)
{
    const Outcome outcome = Run({"--csv", "-", "--output", "-"}, "x,y\n1,2\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // Without a file name the title and the caption read "stdin". The remaining texts are the
    // defaults of PageTexts, spelled out because the struct is filled by position.
    const PageTexts texts{"stdin", "", "stdin", "", "", "", "#FFFFFF", "#000000"};
    EXPECT_EQ(outcome.out, GeneratorPage(texts, {"x", "y"}, {{"1", "2"}}));
    // A run from standard input to standard output leaves no trace in the working folder.
    EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(QuorvelPage, EscapingHoldsForRecordsLongerThanAnyReadBuffer)
{
    // The markup sits at the start of a record whose rest, megabytes on, holds nothing to escape.
    const std::string rest(3000000, 'x');
    // Each field of the long record has its markup at its own start, so the & lies three million
    // bytes after the <b>. The short record behind it shows that reading goes on correctly after
    // the long one.
    WriteFile(File("in.csv"), "h,i\n<b>" + rest + ",&" + rest + "\nplain,row\n");
    const Outcome outcome = Run({"--csv", "in.csv", "--output", "page.html"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(
        Read("page.html"), GeneratorPage({}, {"h", "i"}, {{"&lt;b&gt;" + rest, "&amp;" + rest}, {"plain", "row"}}));
}

// Runs the same input with all processors and with one, where the work cannot be spread. The pages
// and the messages must agree to the byte, so the order of rows may not depend on how threads take
// turns.
TEST_F(QuorvelPage, CsvPageOnOneCoreIsTheSame)
{
    // Megabytes of rows, past the buffers that more cores hand between threads, with text to
    // escape, quotes written twice and letters of every length.
    std::string csv = "Name,Note,Amount\n";
    for (int row = 0; row < 60000; ++row)
        csv += "L\xC3\xA9"
               "a \xCE\x9A\xCE\xB1 "
            + std::to_string(row) + " (\xEC\x84\x9C\xEC\x9A\xB8),\"a \"\"q\"\", & <b>\"," + std::to_string(row * 7)
            + ".5 \xF0\x9F\x98\x80\n";
    WriteFile(File("in.csv"), csv);
    const Outcome all = Run({"--csv", "in.csv", "--output", "page.html"});
    ASSERT_EQ(all.status, 0) << all.err;
    // The page is kept in memory because the second run writes to the same file.
    const std::string page = Read("page.html");
    // More than 5 MiB are required, so that the test fails if its input is ever made too small to
    // fill the buffers it is about.
    EXPECT_GT(page.size(), std::size_t{5} << 20);

    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    // The search starts from the processors this process may use. Number 0 need not be among them,
    // for example in a container, and asking for a processor outside the set would fail.
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // A child inherits the affinity of its parent across fork and execve, so limiting the test
    // process is enough to limit the program.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const Outcome single = Run({"--csv", "in.csv", "--output", "page.html"});
    // The old set is put back before any expectation on the result, so that later tests in the
    // same process are not held to one processor.
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(single.status, 0);
    // Compared with the first run and not with an empty text: 60000 rows are above the 50000 from
    // which a single page gets a hint, so both runs print one.
    EXPECT_EQ(single.err, all.err);
    // A plain comparison instead of EXPECT_EQ keeps megabytes of page out of the log when the test
    // fails.
    EXPECT_TRUE(Read("page.html") == page);
}

TEST_F(QuorvelPage, CharactersAcrossReadBuffersArriveWhole)
{
    // Cells far longer than a read buffer, of characters of every length after 1 to 3 ASCII
    // bytes, so that the buffers' edges fall inside characters at many offsets.
    const auto repeated = [](std::string text, const std::string& character) {
        // With 150000 repeats the three cells come to 300001, 450002 and 600003 bytes, for
        // characters of two, three and four bytes after the ASCII start.
        for (int i = 0; i < 150000; ++i)
            text += character;
        return text;
    };
    const std::vector<std::string> cells
        = {repeated("x", "\xC3\xA9"), repeated("xy", "\xE2\x82\xAC"), repeated("xyz", "\xF0\x9F\x98\x80")};
    WriteFile(File("in.csv"), "a,b,c\n" + cells[0] + "," + cells[1] + "," + cells[2] + "\n");
    Outcome outcome = Run({"--csv", "in.csv", "--output", "-"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // Equality with the in-process page shows that no character was cut, doubled or replaced where
    // one block ends and the next begins.
    EXPECT_EQ(outcome.out, GeneratorPage({}, {"a", "b", "c"}, {cells}));

    // The same in UTF-16LE: ASCII as its byte and a zero, U+20AC as one unit, U+1F600 as a pair.
    const auto utf16 = [](std::string_view ascii) {
        std::string units;
        for (const char c : ascii)
            units += std::string(1, c) + '\0';
        return units;
    };
    // A unit of "x" before the euro signs and two before the pairs shift the characters against
    // the blocks. The explicit length is needed for the surrogate pair, because one of its four
    // bytes is zero and would end a plain literal.
    const std::string euro = repeated(utf16("x"), std::string("\xAC\x20", 2));
    const std::string smiles = repeated(utf16("xy"), std::string("\x3D\xD8\x00\xDE", 4));
    WriteFile(File("in.csv"), "\xFF\xFE" + utf16("a,b\n") + euro + utf16(",") + smiles + utf16("\n"));
    outcome = Run({"--csv", "in.csv", "--output", "-"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out,
        GeneratorPage({}, {"a", "b"}, {{repeated("x", "\xE2\x82\xAC"), repeated("xy", "\xF0\x9F\x98\x80")}}));
}

// For each kind of bad input the message must name the place, and an existing page must stay as it
// was. Lines count as they lie in the file: blank lines, skipped lines and line breaks inside
// quotes all add to the number.
TEST_F(QuorvelPage, BadCsvInputNamesTheLineAndLeavesTheOldPage)
{
    // The advice that follows a byte which is not UTF-8. It is missing where the encoding is
    // already settled, by --encoding or by a byte-order mark.
    const std::string other = "; for a file in another encoding, give it: most likely --encoding windows-1252";
    struct Case {
        const char* name;
        std::string csv;
        // Without the program's name in front, which the loop adds. Columns count characters, not
        // bytes: after the euro sign, an accented letter and a comma, the bad byte 0x80 stands in
        // column 4 though six bytes come before it.
        std::string message;
        std::vector<std::string> args = {};
        // The name is passed to --csv as it stands, and messages must repeat it with its folder.
        // Titles use only the last part of it, but a message has to lead to the file.
        std::string input = "in.csv";
    } cases[] = {
        {"record too long", "a,b\n1,2\n1,2,3\n4,5\n",
            "in.csv line 3 has 3 fields, more than the 2 columns of the header on line 1; nothing was written"},
        {"trailing comma makes a field", "a,b\r\n1,2,\r\n",
            "in.csv line 2 has 3 fields, more than the 2 columns of the header on line 1; nothing was written"},
        {"lines inside quotes count", "a,b\n\"x\ny\r\nz\",2\n1,2,3\n",
            "in.csv line 5 has 3 fields, more than the 2 columns of the header on line 1; nothing was written"},
        {"lone CRs count as line ends", "a,b\r\r1,2\r1,2,3\r",
            "in.csv line 4 has 3 fields, more than the 2 columns of the header on line 1; nothing was written"},
        {"without a header, the first record sets the columns", "a\n1,2\n",
            "in.csv line 2 has 2 fields, more than the 1 column of the first record on line 1: the fields may be split "
            "by another delimiter (--delimiter); nothing was written",
            {"--no-header"}},
        {"a semicolon file read with --delimiter ,", "a;b\n1,2\n",
            "in.csv line 2 has 2 fields, more than the 1 column of the header on line 1: that line may be no header "
            "(--skip-lines), or the fields may be split by another delimiter (--delimiter); nothing was written",
            {"--delimiter", ","}},
        {"lines that --skip-lines leaves unread count", "t\na,b\n1,2,3\n",
            "in.csv line 3 has 3 fields, more than the 2 columns of the header on line 2; nothing was written",
            {"--skip-lines", "1"}},
        {"nothing after the lines skipped", "t\nu\n",
            "in.csv holds no record after the 2 lines that --skip-lines "
            "leaves unread",
            {"--skip-lines", "2"}},
        {"bad bytes in the lines skipped", "t\n\xE9\n", "in.csv line 2, column 1: byte 0xE9 is not valid UTF-8" + other,
            {"--skip-lines", "3"}},
        {"a field longer than --max-field-size", "a,b\n1,22\n3,\"4\n4444\"\n",
            "in.csv line 3: a field is longer than --max-field-size allows (5 bytes); nothing was written",
            {"--max-field-size", "5"}},
        {"a header field longer than --max-field-size", std::string(2048, 'h') + "\n1\n",
            "in.csv line 1: a field is longer than --max-field-size allows (1024 bytes); nothing was written",
            {"--max-field-size", "1K"}},
        {"quote never closed", "a,b\n1,2\n3,\"4\n5,6\n",
            "in.csv line 3: a quoted field is not closed by the end of the input"},
        {"quote never closed, opened on the record's second line", "a,b\n\"1\n\",\"2\n",
            "in.csv line 3: a quoted field is not closed by the end of the input"},
        {"empty", "", "in.csv is empty: the first line must hold the column titles"},
        {"blank lines only", "\n\r\n\r", "in.csv is empty: the first line must hold the column titles"},
        {"empty without a header", "\n", "in.csv is empty: it holds no record", {"--no-header"}},
        {"byte-order mark only", "\xEF\xBB\xBF", "in.csv is empty: the first line must hold the column titles"},
        {"UTF-16 byte-order mark only", "\xFF\xFE", "in.csv is empty: the first line must hold the column titles"},
        {"named as given, folder and all", "a\n1,2\n",
            "data/in.csv line 2 has 2 fields, more than the 1 column of the header on line 1: that line may be no "
            "header (--skip-lines), or the fields may be split by another delimiter (--delimiter); nothing was written",
            {}, "data/in.csv"},
        {"a Latin-1 byte", "a,b\n1,caf\xE9\n", "in.csv line 2, column 6: byte 0xE9 is not valid UTF-8" + other},
        {"Latin-1 next to UTF-8", "a\n\xC3\xA9 \xE9\n",
            "in.csv line 2, column 3: byte 0xE9 is not valid UTF-8" + other},
        {"columns count characters", "a\n\xE2\x82\xAC\xC3\xA9,\x80\n",
            "in.csv line 2, column 4: byte 0x80 is not valid UTF-8" + other},
        {"inside a quoted field, on its second line", "a\n\"x\r\nyz\xC0\xAF\"\n",
            "in.csv line 3, column 3: byte 0xC0 is not valid UTF-8" + other},
        {"after a lone CR", "a\rb\r\xFF", "in.csv line 3, column 1: byte 0xFF is not valid UTF-8" + other},
        {"a surrogate", "a\n\xED\xA0\x80", "in.csv line 2, column 1: byte 0xED is not valid UTF-8" + other},
        {"a sequence broken off",
            "a\nb\xE2\x82"
            "c",
            "in.csv line 2, column 2: bytes 0xE2 0x82 are not valid UTF-8" + other},
        {"the input ends inside a character", "a\n\xF0\x9F\x98",
            "in.csv line 2, column 1: bytes 0xF0 0x9F 0x98 are not valid UTF-8 (the input ends inside a character)"
                + other},
        {"in the header, before the delimiter is known", "a;\xE9;b\n",
            "in.csv line 1, column 3: byte 0xE9 is not valid UTF-8" + other},
        {"invalid UTF-8 after a UTF-8 byte-order mark",
            "\xEF\xBB\xBF"
            "a\n\xE9\n",
            "in.csv line 2, column 1: byte 0xE9 is not valid UTF-8"},
        {"the encoding the bytes are likely in", std::string(kEucJp),
            "in.csv line 1, column 1: byte 0xC5 is not valid UTF-8; for a file in another encoding, give it: most "
            "likely --encoding euc-jp"},
        {"Mac Roman", "Name,Prix\nCaf\x8E,3\nGar\x8Don,5\n",
            "in.csv line 2, column 4: byte 0x8E is not valid UTF-8; for a file in another encoding, give it: most "
            "likely --encoding macintosh"},
        {"invalid in the encoding named", "a\nx\x81", "in.csv line 2, column 2: byte 0x81 is not valid windows-1252",
            {"--encoding", "windows-1252"}},
        {"UTF-16 ending in an odd byte",
            std::string("\xFF\xFE"
                        "a\0\n\0b",
                7),
            "in.csv line 2, column 1: byte 0x62 is not valid UTF-16LE (the input ends inside a character)"},
        {"the first fault in the input is the one told", "a,b\n1,2,3\n\xE9\n",
            "in.csv line 2 has 3 fields, more than the 2 columns of the header on line 1; nothing was written"},
    };
    // The text of the old page is no HTML at all, so even a new page with little in it could not
    // be mistaken for it. It is written once, and each case has to leave it whole for the next.
    WriteFile(File("page.html"), "old page");
    fs::create_directory(File("data"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(File(c.input), c.csv);
        std::vector<std::string> args = {"--csv", c.input, "--output", "page.html"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = Run(args);
        // All bad input gives status 2, whether the fault is in the bytes, the fields or the
        // quotes. Status 1 is kept for the writing side.
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "quorvel-page: " + c.message + "\n");
        EXPECT_EQ(Read("page.html"), "old page");
        fs::remove(File(c.input));
    }
    // The folder is empty by now, since the loop removed the one input that lay in it. fs::remove
    // takes only an empty folder.
    fs::remove(File("data"));
    // An input that cannot be read counts as a fault of the request, so it gives status 2, unlike
    // an output that cannot be written.
    const Outcome missing = Run({"--csv", "nowhere.csv", "--output", "page.html"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "quorvel-page: Could not read \"nowhere.csv\": No such file or directory\n");
    // A folder can be opened for reading on POSIX systems and fails only at the first read, so
    // this case tests another step than the missing file does.
    const Outcome folder = Run({"--csv", ".", "--output", "page.html"});
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "quorvel-page: Could not read \".\": Is a directory\n");
    EXPECT_EQ(Read("page.html"), "old page");
}

TEST_F(QuorvelPage, CsvWriteFailureIsStatusOne)
{
    WriteFile(File("in.csv"), "a\n1\n");
    fs::create_directory(File("folder"));
    // The input is good and the output name belongs to a folder, so only the writing can fail. The
    // same reason, "Is a directory", gives status 2 when it concerns the input.
    const Outcome outcome = Run({"--csv", "in.csv", "--output", "folder"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "quorvel-page: Could not write \"folder\": Is a directory\n");
}

// With --open the page is written first and then handed to the program that QUORVEL_OPENER names,
// or else to xdg-open. If opening fails, the status is 1, but the page stays and the message tells
// where it is.
TEST_F(QuorvelPage, OpenHandsTheWrittenPageToTheOpener)
{
    WriteFile(File("in.csv"), "a\n1\n");
    fs::create_directory(File("empty"));
    // A PATH that holds only an empty folder makes xdg-open impossible to find, even on a machine
    // where it is installed. The program under test is started by its path and does not need the
    // variable.
    const std::string noOpener = "PATH=" + File("empty").string();
    struct Case {
        std::vector<std::string> args;
        std::string setting;
        int status;
        std::string message;
    } cases[] = {
        {{"--open", "--output", "demo.html"}, "QUORVEL_OPENER=/bin/true", 0, ""},
        {{"--open", "--csv", "in.csv", "--output", "csv.html"}, "QUORVEL_OPENER=/bin/true", 0, ""},
        {{"--open", "--output", "demo.html"}, "QUORVEL_OPENER=/nonexistent/opener", 1,
            "quorvel-page: The page was written to \"" + File("demo.html").string()
                + "\" but could not be opened: the opener \"/nonexistent/opener\" that QUORVEL_OPENER names was not "
                  "found; open the file in your browser\n"},
        {{"--open", "--csv", "in.csv", "--output", "csv.html"}, "QUORVEL_OPENER=/bin/false", 1,
            "quorvel-page: The page was written to \"" + File("csv.html").string()
                + "\" but could not be opened: the opener \"/bin/false\" that QUORVEL_OPENER names failed with status "
                  "1; open the file in your browser\n"},
        {{"--open", "--output", "demo.html"}, noOpener, 1,
            "quorvel-page: The page was written to \"" + File("demo.html").string()
                + "\" but could not be opened: xdg-open is not installed: install xdg-utils, or open the file in your "
                  "browser\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Join(c.args) + c.setting);
        // The pages of the case before are removed, so that the check for the file below proves
        // that this run wrote it.
        fs::remove(File("demo.html"));
        fs::remove(File("csv.html"));
        // The list replaces the default settings of Run, hence the stamp is given again beside the
        // setting of the case.
        const Outcome outcome = Run(c.args, "", {kEpochSetting, c.setting});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, c.message);
        // The last argument is taken as the name of the page, so each case must end with the value
        // of --output. The page has to be there even when the opener failed.
        EXPECT_TRUE(fs::exists(File(c.args.back())));
    }
}

// Progress is written only when standard error is a terminal, so that logs and pipes stay free of
// it. The run with a file for standard error comes first and must print the hint alone.
TEST_F(QuorvelPage, ProgressShowsOnATerminalOnlyAndIsCleared)
{
    std::string csv = "n\n";
    for (int row = 1; row <= 200001; ++row)
        csv += "Row " + std::to_string(row) + "\n";
    WriteFile(File("in.csv"), csv);

    // A page this large also gets the hint, the one line the run prints.
    const std::string hint = LargePageHint("\"page.html\"", 200001);
    const Outcome quiet = Run({"--csv", "in.csv", "--output", "page.html"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, hint);

    const Outcome shown = Run({"--csv", "in.csv", "--output", "page.html"}, "", {kEpochSetting}, true);
    EXPECT_EQ(shown.status, 0);
    // The carriage return at the start takes the cursor back to the beginning of the line, so each
    // report overwrites the one before it.
    EXPECT_NE(shown.err.find("\rquorvel-page: writing page.html"), std::string::npos);
    // Cleared: the line is blanked and the cursor back at its start before the hint is printed.
    ASSERT_TRUE(shown.err.ends_with(hint.substr(0, hint.size() - 1) + "\r\n"));  // the terminal's line end
    // The terminal turned the hint's line feed into CR and LF, so the hint takes one byte more
    // than its size. The assertion above made sure that the text is long enough for the
    // subtraction.
    const std::string progress = shown.err.substr(0, shown.err.size() - hint.size() - 1);
    // The last act before the hint must be a return, blanks over the old text and another return.
    // Otherwise the end of a longer progress line would stay visible behind the hint.
    EXPECT_TRUE(std::regex_search(progress, std::regex("\r +\r$")));
    // Progress keeps to one line. A line feed in it would push old reports up the screen, where
    // they could no longer be wiped.
    EXPECT_EQ(progress.find('\n'), std::string::npos);

    // A run with one record prints nothing, even on a terminal.
    const Outcome small = Run({"--csv", "-", "--output", "page.html"}, "n\n1\n", {kEpochSetting}, true);
    EXPECT_EQ(small.status, 0);
    EXPECT_EQ(small.err, "");
}

// Each page holds at most the rows asked for, repeats the header and says which page of how many
// it is. For a pipe the total must be known before the first page is written, though the input
// comes only once.
TEST_F(QuorvelPage, PagedOutputLinksPagesOfAtMostTheRowsAsked)
{
    std::string csv = "a,b\n";
    for (int row = 1; row <= 5; ++row)
        csv += std::to_string(row) + ",x\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;  // standard input
        int columns;
        // The length of this list is the number of pages. Seven rows at three to a page give 3, 3
        // and 1; five rows at five give one full page and no empty second one; a header alone
        // still makes one page with no rows.
        std::vector<std::size_t> rowsPerPage;  // data rows on each page, in order
        std::string lastLink;                  // the footer link of the last page
    } cases[] = {
        {"demo", {"--columns", "2", "--rows", "7", "--rows-per-page", "3"}, "", 2, {3, 3, 1}, "https://example.org/"},
        {"demo, one page", {"--rows", "3", "--rows-per-page", "3"}, "", 5, {3}, "https://example.org/"},
        {"csv file", {"--csv", "in.csv", "--rows-per-page", "2", "--link", "https://x.org/"}, "", 2, {2, 2, 1},
            "https://x.org/"},
        {"csv from a pipe", {"--csv", "-", "--rows-per-page", "2"}, csv, 2, {2, 2, 1}, ""},
        {"rows fill the last page", {"--csv", "in.csv", "--rows-per-page", "5"}, "", 2, {5}, ""},
        {"header only", {"--csv", "-", "--rows-per-page", "5"}, "a,b\n", 2, {0}, ""},
    };
    WriteFile(File("in.csv"), csv);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--output", "page.html"});
        const Outcome outcome = Run(args, c.input);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");

        const std::size_t count = c.rowsPerPage.size();
        std::vector<std::string> expected = {"in.csv", "page.html"};
        for (std::size_t number = 2; number <= count; ++number)
            expected.push_back("page-" + std::to_string(number) + ".html");
        // Sorting puts "page-2.html" before "page.html", the order in which Files() gives them.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Files(), expected);
        for (std::size_t number = 1; number <= count; ++number) {
            SCOPED_TRACE(number);
            // The first page keeps the name that was asked for, and numbers start with the second.
            const auto name
                = [](std::size_t n) { return n == 1 ? "page.html" : "page-" + std::to_string(n) + ".html"; };
            const std::string page = Read(name(number));
            // Cells are counted by the start of their tag. A page with 3 rows of 2 columns must
            // have 6, and the header cells are counted apart by their own tag.
            EXPECT_EQ(Count(page, "<td valign"), c.rowsPerPage[number - 1] * static_cast<std::size_t>(c.columns));
            EXPECT_EQ(Count(page, "<th valign"), static_cast<std::size_t>(c.columns));
            EXPECT_NE(page.find("page " + std::to_string(number) + " of " + std::to_string(count)), std::string::npos);
            std::vector<std::string> links;
            // The links are listed in the order of the page: previous and next in the caption,
            // then the one in the footer. For page 2 of 3 that is page.html, page-3.html,
            // page-3.html; the last page has the previous page and then its own footer link, if
            // any.
            if (number > 1)
                links.push_back(name(number - 1));
            if (number < count)
                links.insert(links.end(), {name(number + 1), name(number + 1)});  // the caption's and the footer's
            else if (!c.lastLink.empty())
                links.push_back(c.lastLink);
            EXPECT_EQ(Links(page), links);
        }
        // The pages go before the next case, which may make fewer of them and is compared with the
        // full list of files. The input stays, as several cases read it.
        for (const std::string& file : Files())
            if (file != "in.csv")
                fs::remove(File(file));
    }
}

TEST_F(QuorvelPage, PagedDemoPageIsByteExact)
{
    const Outcome outcome = Run({"--columns", "1", "--rows", "5", "--rows-per-page", "2", "--output", "page.html"});
    ASSERT_EQ(outcome.status, 0);
    // The middle page links both ways in its caption, and its footer link leads to the next page
    // instead of the site given for the demo. The caption takes markup here, since the generator
    // gets it as it is.
    Quorvel middle("Test HTML table", "Author's name",
        "Test Table<br><small><small>page 2 of 3 | <a href=\"page.html\">previous page</a> | "
        "<a href=\"page-3.html\">next page</a></small></small>",
        "", "page-3.html", "next page: 3 of 3", "#C0C0C0", "#000000", &Stamp);
    middle.AddHeadlineRow(1, {"Column 1"});
    // Rows are numbered through the whole set: with two to a page, the second page begins at "Row
    // 3".
    middle.AddCellRow({"Row 3"});
    middle.AddCellRow({"Row 4"});
    EXPECT_EQ(Read("page-2.html"), Written(middle));

    // The last page has no next one, so its caption names only the previous page and its footer
    // gets the site's link back. It holds the one row that is left of five.
    Quorvel last("Test HTML table", "Author's name",
        "Test Table<br><small><small>page 3 of 3 | <a href=\"page-2.html\">previous page</a></small></small>", "",
        "https://example.org/", "Link to a cewl site", "#C0C0C0", "#000000", &Stamp);
    last.AddHeadlineRow(1, {"Column 1"});
    last.AddCellRow({"Row 5"});
    EXPECT_EQ(Read("page-3.html"), Written(last));
}

TEST_F(QuorvelPage, PageLinksAreRelativeAndEscapedNames)
{
    fs::create_directory(File("sub"));
    WriteFile(File("in.csv"), "h\n1\n2\n");
    // The name has a blank, an ampersand, quotes, angle brackets and a second dot. Links have to
    // carry it percent-encoded, with %26 for & and %22 for a quote, which leaves nothing that
    // would need escaping in HTML as well.
    const Outcome outcome
        = Run({"--csv", "in.csv", "--rows-per-page", "1", "--title", "<T>", "--output", "sub/a b&\"<c>\".x.html"});
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(
        Files(), (std::vector<std::string>{"in.csv", "sub", "sub/a b&\"<c>\".x-2.html", "sub/a b&\"<c>\".x.html"}));
    // The folder "sub" does not appear, because the pages lie side by side and a link is read
    // relative to its own page. The first page names the second twice, in the caption and in the
    // footer.
    EXPECT_EQ(Links(Read("sub/a b&\"<c>\".x.html")),
        (std::vector<std::string>{"a%20b%26%22%3Cc%3E%22.x-2.html", "a%20b%26%22%3Cc%3E%22.x-2.html"}));
    // The second page is the last and no --link was given, so the link back is the only one.
    EXPECT_EQ(Links(Read("sub/a b&\"<c>\".x-2.html")), (std::vector<std::string>{"a%20b%26%22%3Cc%3E%22.x.html"}));
    EXPECT_NE(Read("sub/a b&\"<c>\".x-2.html").find("<title>&lt;T&gt;</title>"), std::string::npos);
}

// A page of the older set that is a symbolic link (to a page elsewhere, or to nothing) goes as a
// link: the one it points to stays, and the removal goes on past it.
// The number goes before the extension of the page's own name: a dot in a folder's name is no
// extension, nor is the dot that makes a name hidden.
TEST_F(QuorvelPage, PageNamesCarryTheirNumberBeforeTheExtension)
{
    struct Case {
        std::string output;
        std::string second;  // the second page's file
    } cases[] = {
        {"page.html", "page-2.html"},
        {"report", "report-2"},
        {"a.b.html", "a.b-2.html"},
        {"out.d/report", "out.d/report-2"},
        {"out.d/report.html", "out.d/report-2.html"},
        {"sub/.page", "sub/.page-2"},
        {"sub/.page.html", "sub/.page-2.html"},
        {"./page", "./page-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // Each case starts with an empty folder, and the two subfolders are made again whether it
        // uses them or not. That keeps the expected list the same in form for all cases.
        for (const auto& entry : fs::directory_iterator(m_folder.Path()))
            fs::remove_all(entry.path());
        fs::create_directory(File("out.d"));
        fs::create_directory(File("sub"));
        const Outcome outcome = Run({"--rows", "2", "--rows-per-page", "1", "--output", c.output});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        // Files() gives names without a leading "./", so the names of the table are brought into
        // the same form before they are compared.
        const std::string second = fs::path(c.second).lexically_normal().string();
        const std::string first = fs::path(c.output).lexically_normal().string();
        std::vector<std::string> expected = {first, second, "out.d", "sub"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Files(), expected);
        const std::vector<std::string> links = Links(Read(c.output));
        // The next page comes first among the links of the first page, and only its file name is
        // expected. If there is no link at all, the empty text makes the check fail without
        // touching an empty list.
        EXPECT_EQ(links.empty() ? "" : links.front(), fs::path(c.second).filename().string());
    }
}

// After a set is written, the higher numbers left from a longer set are removed one after the
// other until one is missing. Otherwise a reader would find old pages beside the new ones.
TEST_F(QuorvelPage, PagesOfAnOlderLongerSetAreRemoved)
{
    ASSERT_EQ(Run({"--rows", "7", "--rows-per-page", "1", "--output", "page.html"}).status, 0);
    // A set of seven ends at page-7.html, so number 8 is missing. The removal has to stop there
    // and leave this file, which may have nothing to do with the set.
    WriteFile(File("page-9.html"), "not of the set: a gap lies before it");
    fs::create_directory(File("other"));
    ASSERT_EQ(Run({"--rows", "5", "--rows-per-page", "1", "--output", "other/page"}).status, 0);
    fs::remove(File("page-4.html"));
    // The target is read relative to the folder of the link and leads to a page of the other set.
    // If the removal followed the link, other/page-4 would be missing from the list below.
    fs::create_symlink("other/page-4", File("page-4.html"));
    fs::remove(File("page-6.html"));
    // This link leads nowhere. A check that follows links would take page-6.html for missing and
    // stop there, leaving page-7.html behind.
    fs::create_symlink("nowhere.html", File("page-6.html"));

    // Two pages replace seven, so numbers 3 to 7 must go, the two links among them.
    const Outcome outcome = Run({"--rows", "4", "--rows-per-page", "2", "--output", "page.html"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Files(),
        (std::vector<std::string>{"other", "other/page", "other/page-2", "other/page-3", "other/page-4", "other/page-5",
            "page-2.html", "page-9.html", "page.html"}));
    // Unpaged, a page leaves the names of a set alone.
    ASSERT_EQ(Run({"--rows", "4", "--output", "other/page"}).status, 0);
    // The unpaged run replaces other/page and adds no name, so the nine entries of the list above
    // remain. Numbered files beside a single page are not taken for leftovers.
    EXPECT_EQ(Files().size(), 9u);
}

// The hint starts above 50000 rows: 50000 give none, 50001 do. Rows are the data rows, without the
// header. It is not given once --rows-per-page is used, even if all rows fit one page, nor for the
// modern style.
TEST_F(QuorvelPage, LargeSinglePageGetsAHint)
{
    std::string csv = "n\n";
    for (int row = 1; row <= 50001; ++row)
        csv += "1\n";
    WriteFile(File("in.csv"), csv);
    struct Case {
        std::vector<std::string> args;
        // The page is named in quotes when it went to a file. On standard output there is no name,
        // and the message says "The page" instead.
        std::string message;
    } cases[] = {
        {{"--rows", "50000", "--output", "page.html"}, ""},
        {{"--rows", "50001", "--output", "page.html"}, LargePageHint("\"page.html\"", 50001)},
        {{"--rows", "50001", "--output", "-"}, LargePageHint("The page", 50001)},
        {{"--csv", "in.csv", "--output", "page.html"}, LargePageHint("\"page.html\"", 50001)},
        {{"--rows", "50001", "--rows-per-page", "50001", "--output", "page.html"}, ""},
        {{"--csv", "in.csv", "--rows-per-page", "60000", "--output", "page.html"}, ""},
        {{"--rows", "50001", "--style", "modern", "--output", "page.html"}, ""},
        {{"--csv", "in.csv", "--style", "modern", "--output", "page.html"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Join(c.args));
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, c.message);
        // The last argument tells where the page went, so each case must end with the value of
        // --output.
        const std::string page = c.args.back() == "-" ? outcome.out : Read("page.html");
        // The hint is a remark and no failure, so the page must still be complete to its closing
        // tag. Both endings are allowed because the cases cover two styles.
        EXPECT_TRUE(page.ends_with("</html>") || page.ends_with("</html>\n"));
    }
}

TEST_F(QuorvelPage, StyleMakesTheModernPageInBothModes)
{
    WriteFile(File("in.csv"), "Name,Note\nZo\xC3\xAB,<b>&</b>\n<a@b.example>,2\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        // Pieces that the page must hold, in any order and place. Cell texts are expected escaped
        // without --html and untouched with it.
        std::vector<std::string> holds;
    } cases[] = {
        {"demo", {"--style", "modern", "--rows", "2", "--columns", "1", "--scroll-text"}, 0,
            {"<!DOCTYPE html>\n", "<td dir=\"auto\">Row 2</td>", "quorvel-banner-text",
                "<a href=\"https://example.org/\">Link to a cewl site</a>"}},
        {"csv", {"--style", "modern", "--csv", "in.csv", "--link", "https://x.example/"}, 0,
            {"<td dir=\"auto\">Zo\xC3\xAB</td>", "<td dir=\"auto\">&lt;b&gt;&amp;&lt;/b&gt;</td>",
                "<a href=\"mailto:a@b.example\">a@b.example</a>", "<p><a href=\"https://x.example/\">"}},
        // Markup may name any scheme; the modern page writes such a link as its text.
        {"csv as markup", {"--style", "modern", "--csv", "in.csv", "--html", "--link", "javascript:alert(1)"}, 0,
            {"<td dir=\"auto\"><b>&</b></td>", "<p>javascript:alert(1)</p>"}},
        {"classic by name", {"--style", "classic", "--rows", "1"}, 0, {"<!DOCTYPE html PUBLIC"}},
        {"unknown style", {"--style", "fancy"}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--output", "page.html"});
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        // An unknown style is refused, and the message has to name the option. No page exists to
        // look into, so the case ends here.
        if (c.status != 0) {
            EXPECT_NE(outcome.err.find("--style"), std::string::npos) << outcome.err;
            continue;
        }
        const std::string page = Read("page.html");
        for (const std::string& text : c.holds)
            EXPECT_NE(page.find(text), std::string::npos) << text;
    }
}

TEST_F(QuorvelPage, ModernPagesOfASetLinkAsPreviousAndNext)
{
    // Five rows at two to a page make three pages, and page 2 is the one with a link in both
    // directions.
    const Outcome outcome = Run({"--style", "modern", "--rows", "5", "--rows-per-page", "2", "--output", "page.html"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string middle = Read("page-2.html");
    EXPECT_NE(middle.find("<small>page 2 of 3 | <a rel=\"prev\" href=\"page.html\">previous page</a> | "
                          "<a rel=\"next\" href=\"page-3.html\">next page</a></small>"),
        std::string::npos);
    // The demo has five columns when none are asked for, so the two rows of this page give 10
    // cells.
    EXPECT_EQ(Count(middle, "<td dir=\"auto\">"), 10u);
    // As in the classic style, the site's own link stands on the last page.
    EXPECT_NE(Read("page-3.html").find("<a href=\"https://example.org/\">"), std::string::npos);
}

// A large file's count runs in pieces on several threads: the set must come out as from one
// count, however the records' quotes and line breaks fall across the pieces, and a fault deep in
// the file must be told as before, with its line.
TEST_F(QuorvelPage, LargePagedCsvIsCountedAsByOneReading)
{
    // About 6 MiB of records whose line feeds lie mostly inside quotes, with CRLF, empty lines and
    // characters of two to four bytes, so that the pieces' cuts fall in every kind of place.
    const std::uint64_t records = 100000;
    std::string csv = "name,note\r\n";
    // Each record takes six lines: two breaks in the first field, three in the second and the CRLF
    // at its end. The run of x grows from 0 to 39 and begins again, so records differ in length
    // and do not fall into step with the cuts.
    for (std::uint64_t row = 1; row <= records; ++row) {
        csv += "\"r" + std::to_string(row) + "\n\xC3\xA9\n\xE2\x82\xAC\",\"";
        csv += std::string(row % 40, 'x') + "\n\xF0\x9F\x98\x80 \"\"q\"\"\n\n\"\r\n";
        if (row % 1000 == 0)
            csv += "\n\r\n";
    }
    const std::uint64_t perPage = 30000;
    // Rounded up: 100000 records at 30000 to a page give 129999 / 30000, which is 4 pages, the
    // last with 10000 records.
    const std::uint64_t pages = (records + perPage - 1) / perPage;
    // The line after the records: each holds five line breaks in quotes and one after it, every
    // 1000th two empty lines more.
    const std::uint64_t tailLine = 1 + records * 6 + records / 1000 * 2 + 1;
    struct Case {
        const char* name;
        std::string tail;  // after the records
        std::string message;
    } cases[] = {
        {"records alone", "", ""},
        {"a record too wide at the end", "1,2,3\n",
            "in.csv line " + std::to_string(tailLine)
                + " has 3 fields, more than the 2 columns of the header on line 1; nothing was written"},
        {"a quote not closed at the end", "1,\"2\n3\n",
            "in.csv line " + std::to_string(tailLine) + ": a quoted field is not closed by the end of the input"},
        {"a byte that is not UTF-8 at the end", "1,caf\xE9\n",
            "in.csv line " + std::to_string(tailLine)
                + ", column 6: byte 0xE9 is not valid UTF-8; for a file in another encoding, give it: most likely "
                  "--encoding windows-1252"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(File("in.csv"), csv + c.tail);
        const Outcome outcome
            = Run({"--csv", "in.csv", "--rows-per-page", std::to_string(perPage), "--output", "page.html"});
        if (!c.message.empty()) {
            EXPECT_EQ(outcome.status, 2);
            EXPECT_EQ(outcome.err, "quorvel-page: " + c.message + "\n");
            // The fault lies on the last lines, yet not even the first page may exist. The whole
            // input must therefore be checked before any page is written.
            EXPECT_EQ(Files(), std::vector<std::string>{"in.csv"});
            continue;
        }
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(Files().size(), pages + 1);
        const std::string last = Read("page-" + std::to_string(pages) + ".html");
        EXPECT_NE(last.find("page " + std::to_string(pages) + " of " + std::to_string(pages)), std::string::npos);
        // The last page shows whether the count was right: 100000 less three full pages leaves
        // 10000 records, with two cells each. A record lost or counted twice would change this
        // number.
        EXPECT_EQ(Count(last, "<td valign"), (records - (pages - 1) * perPage) * 2);
        for (const std::string& file : Files())
            if (file != "in.csv")
                fs::remove(File(file));
    }
}

// A quoted field is always read a record at a time; an unquoted one that needs nothing done to
// it may go into a modern page as the line it is on. Both must make the same page.
TEST_F(QuorvelPage, ModernCsvPagesAreTheSameWhateverTheQuoting)
{
    const std::string odd[] = {"", "&", "a & b", "<b>x</b>", "<a@b.example>", "1 < 2", "x > y", "say \"hi\"", "#1",
        "back\\slash", "tab\there", "Zo\xC3\xAB", "\xE2\x80\xA8", "\x01", "\x7F", "\xC2\x85", "a,b", "two\nlines",
        "cr\rhere", "  ", "'", "~", std::string(300, 'w')};
    // The seed is fixed and the sequence of this generator is laid down by the C++ standard, so
    // the same rows are made in each run and a failure can be repeated.
    std::mt19937 random(1878);
    std::vector<std::vector<std::string>> rows = {{"Name", "Amount", "Note", "More"}};
    for (int row = 1; row <= 6000; ++row) {
        const std::string n = std::to_string(row);
        std::vector<std::string> cells = {"Row " + n, n + ".5", "Note " + n, "x" + n};
        // Every 13th row gets an unusual cell in its third or fourth column. The rows between them
        // stay plain, so stretches that can be copied as they are alternate with fields that need
        // work.
        if (row % 13 == 0)
            cells[2 + random() % 2] = odd[random() % std::size(odd)];
        if (row % 101 == 0)
            cells.resize(1 + random() % 4);  // ragged
        // Up to 5000 letters more in the first cell make some lines far longer than the rest and
        // shift those that follow.
        if (row % 97 == 0)
            cells[0] += std::string(1 + random() % 5000, 'l');
        rows.push_back(cells);
    }
    // Index 0 is the header, so this is "Row 4500". It is no multiple of 101 and was therefore not
    // cut short, which makes sure that a second cell exists.
    rows[4500][1] = "n/a";  // the numeric column's only word, far past the table rows
    const auto csv = [&](bool quoteAll) {
        std::string text;
        for (const std::vector<std::string>& cells : rows) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const std::string& cell = cells[i];
                // Fields that hold a delimiter, a quote or a line break must be quoted in both
                // files, or they would be read as something else. The two files differ only in the
                // quotes around the remaining fields and in some line ends.
                const bool quoted = quoteAll || cell.find_first_of(",\"\r\n") != std::string::npos;
                std::string field = cell;
                // Each quote is doubled as CSV asks. The search goes on two places later, past the
                // added quote and the old one; one place later it would find the old one again and
                // never end.
                for (std::size_t at = field.find('"'); at != std::string::npos; at = field.find('"', at + 2))
                    field.insert(at, 1, '"');
                text += (i == 0 ? "" : ",") + (quoted ? "\"" + field + "\"" : field);
            }
            // CRLF follows where the length so far is a multiple of 7, which scatters both line
            // ends over the file. The quotes change that length, so the two files have them at
            // different records.
            text += text.size() % 7 == 0 ? "\r\n" : "\n";
        }
        return text;
    };
    WriteFile(File("plain.csv"), csv(false));
    WriteFile(File("quoted.csv"), csv(true));
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--html"}, {"--delimiter", ","},
             {"--no-header"}, {"--skip-lines", "2"}, {"--rows-per-page", "2500"}}) {
        SCOPED_TRACE(Join(more));
        std::vector<std::string> plain = {"--style", "modern", "--csv", "plain.csv", "--output", "plain.html"};
        std::vector<std::string> quoted = {"--style", "modern", "--csv", "quoted.csv", "--output", "quoted.html"};
        plain.insert(plain.end(), more.begin(), more.end());
        quoted.insert(quoted.end(), more.begin(), more.end());
        ASSERT_EQ(Run(plain).status, 0);
        ASSERT_EQ(Run(quoted).status, 0);
        // Every page of a set: the first and the third of three.
        for (const std::string page : {"", "-3"}) {
            // Only the run with --rows-per-page makes a third page: 6000 rows at 2500 to a page
            // give 3. The other runs have just the page without a number.
            if (page == "-3" && (more.empty() || more.front() != "--rows-per-page"))
                continue;
            SCOPED_TRACE("page" + page);
            const std::string written = Read("plain" + page + ".html");
            // Two pages without this data would also be equal. The check makes sure that the
            // comparison covers the rows that a modern page carries as data and not only its
            // table.
            EXPECT_NE(written.find("\"rows\":"), std::string::npos);
            // The captions, titles and a set's links name the files: the rest is the table.
            std::string expected = Read("quoted" + page + ".html");
            // The search goes on from the place just changed, which now holds "plain" and cannot
            // match again. No cell contains the word "quoted", so only the names of the files are
            // altered.
            for (std::size_t at = expected.find("quoted"); at != std::string::npos; at = expected.find("quoted", at))
                expected.replace(at, 6, "plain");
            // The sizes are compared first, because they tell something short and useful when the
            // pages differ, while the contents are too long to print.
            ASSERT_EQ(written.size(), expected.size());
            EXPECT_TRUE(written == expected);
        }
    }
}
