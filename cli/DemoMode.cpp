#include "DemoMode.h"

#include "CreatePageCommand.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "ProgressLine.h"
#include "ShellOpen.h"

#include <string>
#include <utility>

#include <unistd.h>

namespace {

constexpr int kManyRows = 200000;
constexpr std::string_view kStandardOutput = "-";

// The dialog's place taken by the command line: the Save As dialog answers with --output at
// once, the check box is --scroll-text, messages go to standard error.
class CommandLineHost final : public CreatePageHost {
public:
    CommandLineHost(const PageOptions& options, Quorvel::Clock clock, ProgressLine& progress)
        : m_options(options)
        , m_output(options.output.value_or("TestTableFile.html"))
        , m_clock(std::move(clock))
        , m_progress(progress)
    { }

    // As a Save As dialog does: the current directory moves to the chosen folder and the name
    // is handed on without it. A folder that cannot be entered is left in the name, so that the
    // write fails on it and says why.
    SaveAsAnswer RunSaveAs(const SaveAsRequest&) override
    {
        if (m_progress.IsTerminal() && m_rows > kManyRows)
            m_progress.Show("building a page of " + std::to_string(m_rows) + " rows");
        SaveAsAnswer answer{true, CString(m_output)};
        const std::size_t slash = m_output.rfind('/');
        if (m_output == kStandardOutput || slash == std::string::npos || slash + 1 == m_output.size())
            return answer;
        const std::string folder = slash == 0 ? std::string("/") : m_output.substr(0, slash);
        if (chdir(folder.c_str()) == 0)
            answer.fileName = CString(std::string_view(m_output).substr(slash + 1));
        return answer;
    }

    bool IsScrollTextChecked() override { return m_options.scrollText; }

    std::error_code OpenInShell(const CString& fileName) override
    {
        return m_options.open ? ShellOpen(fileName.View()) : std::error_code();
    }

    void ShowMessage(const CString& text) override
    {
        m_progress.Clear();
        Report(text.View());
    }

    bool WritePage(Quorvel& page, const CString& fileName) override
    {
        if (m_progress.IsTerminal() && m_rows > kManyRows)
            m_progress.Show("writing " + std::string(fileName.View()));
        const bool written
            = m_output == kStandardOutput ? page.WriteToDescriptor(1) : CreatePageHost::WritePage(page, fileName);
        m_progress.Clear();
        return written;
    }

    COleDateTime Now() override { return m_clock(); }

    /// The row count the command will settle on, for deciding whether to show progress.
    void SetRows(int rows) { m_rows = rows; }

private:
    const PageOptions& m_options;
    std::string m_output;
    Quorvel::Clock m_clock;
    ProgressLine& m_progress;
    int m_rows = 0;
};

}  // namespace

int RunDemoMode(const PageOptions& options, const Quorvel::Clock& clock)
{
    ProgressLine progress;
    CommandLineHost host(options, clock, progress);
    const CString columns(options.columns);
    const CString rows(options.rows);
    host.SetRows(ParseCount(rows));

    switch (RunCreatePage(columns, rows, host)) {
    case CreatePageOutcome::Opened:
        return kExitSuccess;
    case CreatePageOutcome::WriteFailed:
    case CreatePageOutcome::OpenFailed:
        return kExitWriteFailed;
    case CreatePageOutcome::Cancelled:  // the host never cancels; nothing was written all the same
        Report("No page was written");
        return kExitWriteFailed;
    case CreatePageOutcome::EmptyField:
        Report("--columns and --rows must not be empty");
        break;
    case CreatePageOutcome::TooLarge:  // the command has said so
        break;
    }
    return kExitUsageError;
}
