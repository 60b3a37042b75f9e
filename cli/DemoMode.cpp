#include "DemoMode.h"

#include "CreatePageCommand.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "ProgressLine.h"
#include "ShellOpen.h"

#include <string>
#include <utility>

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

    // The Save As dialog's answer is --output, at once. The name is handed on as typed, folder and
    // all, rather than moving the current directory as the dialog does: the command resolves it
    // the same way, and its messages then name the file as the user gave it.
    SaveAsAnswer RunSaveAs(const SaveAsRequest&) override
    {
        if (m_progress.IsTerminal() && m_rows > kManyRows)
            m_progress.Show("building a page of " + std::to_string(m_rows) + " rows");
        return {true, CString(m_output)};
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
