#include "CsvMode.h"

#include "CsvReader.h"
#include "CsvTable.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "HtmlEscape.h"
#include "ProgressLine.h"
#include "ShellOpen.h"
#include "SystemMemory.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kChunkSize = 256 * 1024;
// Work this large shows progress on a terminal.
constexpr std::uint64_t kLargeInput = 8 * 1024 * 1024;
constexpr std::uint64_t kManyRows = 200000;
// Left for the reader, the escaping and the rest of the program besides the page.
constexpr std::uint64_t kMemoryReserve = 16 * 1024 * 1024;

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

std::string ErrorText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

class Input {
public:
    explicit Input(const std::string& name)
        : m_fd(name == "-" ? 0 : open(name.c_str(), O_RDONLY | O_CLOEXEC))
        , m_owned(name != "-")
    {
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        struct stat info { };
        if (fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode))
            m_size = static_cast<std::uint64_t>(info.st_size);
    }
    ~Input()
    {
        if (m_owned && m_fd >= 0)
            close(m_fd);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    [[nodiscard]] int GetError() const { return m_error; }
    /// The size of a regular file; 0 for a pipe or terminal, whose size is not known.
    [[nodiscard]] std::uint64_t GetSize() const { return m_size; }
    /// Reads up to `size` bytes; 0 at the end, -1 on an error (see GetError).
    ssize_t Read(char* buffer, std::size_t size)
    {
        for (;;) {
            const ssize_t got = read(m_fd, buffer, size);
            if (got >= 0 || errno != EINTR) {
                if (got < 0)
                    m_error = errno;
                return got;
            }
        }
    }

private:
    int m_fd;
    bool m_owned;
    int m_error = 0;
    std::uint64_t m_size = 0;
};

void ShowProgress(
    ProgressLine& progress, const std::string& name, std::uint64_t size, std::uint64_t read, std::uint64_t rows)
{
    if (!(size > kLargeInput || read > kLargeInput || rows > kManyRows) || !progress.IsDue())
        return;
    std::string text = "reading " + name + ": " + std::to_string(rows) + " rows";
    if (size != 0)
        text += ", " + std::to_string(read * 100 / size) + "%";
    progress.Show(text);
}

}  // namespace

int RunCsvMode(const PageOptions& options, const Quorvel::Clock& clock)
{
    const std::string& inputPath = *options.csv;
    const std::string& outputPath = *options.output;
    const std::string inputName
        = inputPath == "-" ? std::string("stdin") : std::filesystem::path(inputPath).filename().string();

    Input input(inputPath);
    if (input.GetError() != 0) {
        Report("Could not read " + Quoted(inputPath) + ": " + ErrorText(input.GetError()));
        return kExitUsageError;
    }

    // Every text is the user's plain text unless --html says it is markup.
    const auto text = [&](std::string_view given) {
        if (options.html)
            return CString(given);
        return CString(HtmlEscape(given));
    };
    const std::string& link = options.link.value_or("");
    ProgressLine progress;
    try {
        Quorvel page(text(options.title.value_or(inputName)), text(options.author.value_or("")),
            text(options.caption.value_or(inputName)), text(options.banner.value_or("")), text(link),
            text(options.linkText.value_or(link)), text(options.background), text(options.textColor), clock);

        const std::uint64_t available = AvailableMemory();
        CsvTable table(page, inputName, options.html, available > kMemoryReserve ? available - kMemoryReserve : 0);
        CsvReader reader([&table](CsvReader::Record fields, std::uint64_t line) { return table.Add(fields, line); });

        const auto buffer = std::make_unique<char[]>(kChunkSize);
        std::uint64_t bytesRead = 0;
        bool complete = true;
        // A record that is still open after a chunk carries that chunk's bytes into the next.
        bool carriedSpecial = false;
        for (;;) {
            const ssize_t got = input.Read(buffer.get(), kChunkSize);
            if (got < 0) {
                progress.Clear();
                Report("Could not read " + Quoted(inputPath) + ": " + ErrorText(input.GetError()));
                return kExitUsageError;
            }
            if (got == 0)
                break;
            bytesRead += static_cast<std::uint64_t>(got);
            const std::string_view chunk(buffer.get(), static_cast<std::size_t>(got));
            const bool special = carriedSpecial || NeedsHtmlEscape(chunk);
            table.SetMayNeedEscaping(special);
            if (!reader.Feed(chunk)) {
                complete = false;
                break;
            }
            carriedSpecial = special && reader.IsInsideRecord();
            ShowProgress(progress, inputName, input.GetSize(), bytesRead, table.GetDataRows());
        }
        table.SetMayNeedEscaping(carriedSpecial);
        if (complete && !reader.Finish() && reader.GetUnclosedQuoteLine() != 0) {
            progress.Clear();
            Report(inputName + " line " + std::to_string(reader.GetUnclosedQuoteLine())
                + ": a quoted field is not closed by the end of the input");
            return kExitUsageError;
        }
        if (!table.GetError().empty()) {
            progress.Clear();
            Report(table.GetError() + "; nothing was written");
            return kExitUsageError;
        }
        if (!table.HasHeader()) {
            Report(inputName + " is empty: the first line must hold the column titles");
            return kExitUsageError;
        }

        if (progress.IsTerminal() && (bytesRead > kLargeInput || table.GetDataRows() > kManyRows))
            progress.Show("writing " + (outputPath == "-" ? std::string("to standard output") : outputPath));
        const bool written = outputPath == "-" ? page.WriteToDescriptor(1) : page.WriteToFile(outputPath);
        progress.Clear();
        if (!written) {
            Report("Could not write " + Quoted(outputPath) + ": " + page.GetLastWriteError().message());
            return kExitWriteFailed;
        }
    } catch (const std::bad_alloc&) {
        progress.Clear();
        Report("The page is too large for this machine: memory ran out while it was built; nothing was written");
        return kExitUsageError;
    }

    if (options.open) {
        if (const std::error_code error = ShellOpen(outputPath)) {
            std::error_code ignored;
            Report("The page was written to " + Quoted(std::filesystem::absolute(outputPath, ignored).string())
                + " but could not be opened: " + error.message());
            return kExitWriteFailed;
        }
    }
    return kExitSuccess;
}
