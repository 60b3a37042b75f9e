#include "CsvMode.h"

#include "CsvReader.h"
#include "CsvTable.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "HtmlEscape.h"
#include "PageOutput.h"
#include "PageSet.h"
#include "ProgressLine.h"
#include "SafeFileWriter.h"

#include <cerrno>
#include <cstdlib>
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
        if (fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode)) {
            m_size = static_cast<std::uint64_t>(info.st_size);
            // Standard input may be a file that something before us has read a part of.
            m_start = lseek(m_fd, 0, SEEK_CUR);
            m_regular = m_start >= 0;
        }
    }
    ~Input()
    {
        if (m_owned && m_fd >= 0)
            close(m_fd);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    [[nodiscard]] int GetError() const { return m_error; }
    /// True for a regular file, which can be read again from where reading began.
    [[nodiscard]] bool IsRegularFile() const { return m_regular; }
    /// Goes back to where reading of a regular file began, for another reading; false (see
    /// GetError) when that failed.
    bool Rewind()
    {
        if (lseek(m_fd, m_start, SEEK_SET) == m_start)
            return true;
        m_error = errno;
        return false;
    }
    /// Reads from now on from `fd`, from its start, and closes it at the end.
    void ReadFrom(int fd)
    {
        if (m_owned)
            close(m_fd);
        m_fd = fd;
        m_owned = true;
        m_regular = true;
        m_start = 0;
    }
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
    bool m_regular = false;
    off_t m_start = 0;
};

void ShowProgress(
    ProgressLine& progress, std::string_view doing, std::uint64_t size, std::uint64_t read, std::uint64_t rows)
{
    if (!(size > kLargeInput || read > kLargeInput || rows > kManyRows) || !progress.IsDue())
        return;
    std::string text = std::string(doing) + ": " + std::to_string(rows) + " rows";
    if (size != 0)
        text += ", " + std::to_string(read * 100 / size) + "%";
    progress.Show(text);
}

// The records of the input go to `sink`; the same reader reads for counting and for writing.
CsvReader MakeReader(CsvReader::Sink sink)
{
    return CsvReader(std::move(sink));
}

std::string FolderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

// A file without a name in `folder`, gone once it is closed; -1 with errno set when none can be made.
int UnnamedFile(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string name = folder + "/.quorvel-spool-XXXXXX";
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        unlink(name.c_str());
    return named;
}

// The data rows of the input, counted before any page is written, so that every page can say
// how many pages there are. A regular file is then read again from where reading began; a pipe
// can be read only once, so its bytes are kept in a file without a name beside the output (or
// in the temporary folder), which is then read instead and is gone when the program ends. Bad
// input is not judged here: the writing pass reports it with its line.
struct Count {
    std::uint64_t dataRows = 0;
    int status = kExitSuccess;  ///< otherwise reported already
};
Count CountDataRows(Input& input, const PageOptions& options, const std::string& inputName, ProgressLine& progress)
{
    int spool = -1;
    const auto giveUp = [&](int status, const std::string& message) {
        progress.Clear();
        Report(message);
        if (spool >= 0)
            close(spool);
        return Count{0, status};
    };
    const auto keepFailed = [&](const std::string& reason) {
        return giveUp(kExitWriteFailed, "Could not keep " + inputName + " to read it twice for paging: " + reason);
    };
    if (!input.IsRegularFile()) {
        spool = UnnamedFile(FolderOf(*options.output));
        if (spool < 0) {
            const char* temporary = std::getenv("TMPDIR");
            spool = UnnamedFile(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp");
        }
        if (spool < 0)
            return keepFailed(ErrorText(errno));
    }
    CsvReader reader = MakeReader([](CsvReader::Record, std::uint64_t) { return true; });
    const auto buffer = std::make_unique<char[]>(kChunkSize);
    const std::string counting = "counting the rows of " + inputName;
    std::uint64_t bytesRead = 0;
    for (;;) {
        const ssize_t got = input.Read(buffer.get(), kChunkSize);
        if (got < 0)
            return giveUp(kExitUsageError, "Could not read " + Quoted(*options.csv) + ": " + ErrorText(input.GetError()));
        if (got == 0)
            break;
        const std::string_view chunk(buffer.get(), static_cast<std::size_t>(got));
        if (spool >= 0) {
            if (const std::error_code error = WriteAll(spool, chunk))
                return keepFailed(error.message());
        }
        bytesRead += chunk.size();
        reader.Feed(chunk);
        ShowProgress(progress, counting, input.GetSize(), bytesRead, reader.GetRecordCount());
    }
    static_cast<void>(reader.Finish());
    if (spool >= 0) {
        if (lseek(spool, 0, SEEK_SET) != 0)
            return keepFailed(ErrorText(errno));
        input.ReadFrom(spool);
    } else if (!input.Rewind()) {
        return giveUp(kExitUsageError, "Could not read " + Quoted(*options.csv) + ": " + ErrorText(input.GetError()));
    }
    const std::uint64_t records = reader.GetRecordCount();
    return {records > 0 ? records - 1 : 0, kExitSuccess};  // the first record is the header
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
    const std::string writing = "writing " + (outputPath == "-" ? std::string("to standard output") : outputPath);
    try {
        std::uint64_t expectedRows = 0;
        if (options.rowsPerPage != 0) {
            const Count counted = CountDataRows(input, options, inputName, progress);
            if (counted.status != kExitSuccess)
                return counted.status;
            expectedRows = counted.dataRows;
        }
        PageSet pages(outputPath,
            {text(options.title.value_or(inputName)), text(options.author.value_or("")),
                text(options.caption.value_or(inputName)), text(options.banner.value_or("")), text(link),
                text(options.linkText.value_or(link)), text(options.background), text(options.textColor)},
            clock(), options.rowsPerPage, expectedRows);

        CsvTable table(pages, inputName, options.html);
        bool changed = false;
        CsvReader reader = MakeReader([&](CsvReader::Record fields, std::uint64_t line) {
            // A file that grew or shrank between the two readings would get links that lead astray.
            if (pages.IsPaged() && table.HasHeader() && table.GetDataRows() == expectedRows) {
                changed = true;
                return false;
            }
            return table.Add(fields, line);
        });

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
            ShowProgress(progress, writing, input.GetSize(), bytesRead, table.GetDataRows());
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
        if (pages.GetError())  // writing failed, which reading stopped for
            return CompletePages(pages, options.open, progress);
        if (changed || (pages.IsPaged() && table.GetDataRows() != expectedRows)) {
            progress.Clear();
            Report(inputName + " changed while it was read; nothing was written");
            return kExitUsageError;
        }
        if (!table.HasHeader()) {
            Report(inputName + " is empty: the first line must hold the column titles");
            return kExitUsageError;
        }

        if (progress.IsTerminal() && (bytesRead > kLargeInput || table.GetDataRows() > kManyRows))
            progress.Show(writing);
        return CompletePages(pages, options.open, progress);
    } catch (const std::bad_alloc&) {
        progress.Clear();
        Report("Memory ran out while the page was made; nothing was written");
        return kExitUsageError;
    }
}
