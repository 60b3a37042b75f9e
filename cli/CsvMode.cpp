#include "CsvMode.h"

#include "ByteScan.h"
#include "CsvReader.h"
#include "CsvTable.h"
#include "DelimiterSearch.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "HtmlEscape.h"
#include "InputDecoder.h"
#include "PageOutput.h"
#include "PageSet.h"
#include "ProgressLine.h"
#include "RowPipe.h"
#include "SafeFileWriter.h"
#include "TableRows.h"
#include "ToolFiles.h"
#include "Utf8Path.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kChunkSize = 256 * 1024;
// Room before each chunk for the bytes of a character that the chunk before did not complete.
constexpr std::size_t kCarryRoom = 64;
// The most text that the delimiter search holds back: a first record that a quote left open under
// one of the delimiters would otherwise keep the whole input waiting.
constexpr std::size_t kSearchLimit = 1024 * 1024;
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
        : m_fd(name == "-" ? 0 : OpenForReading(name))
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
        if (m_copy >= 0)
            close(m_copy);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    [[nodiscard]] int GetError() const { return m_error; }
    /// True for a regular file, which can be read again from where reading began.
    [[nodiscard]] bool IsRegularFile() const { return m_regular; }
    /// The size of a regular file; 0 for a pipe or terminal, whose size is not known.
    [[nodiscard]] std::uint64_t GetSize() const { return m_size; }

    /// Keeps every byte read from now on in the file `fd` (which it then owns), so that an input
    /// that cannot be read twice can be read again from there.
    void KeepCopyIn(int fd) { m_copy = fd; }
    /// Why the copy could not be kept; empty while it could.
    [[nodiscard]] std::error_code GetCopyError() const { return m_copyError; }
    /// Goes back to where reading began, in the file or in its copy; false (see GetError) when
    /// that failed.
    bool ReadAgain()
    {
        if (m_copy >= 0) {
            if (m_owned)
                close(m_fd);
            m_fd = m_copy;
            m_owned = true;
            m_copy = -1;
            m_start = 0;
        }
        if (lseek(m_fd, m_start, SEEK_SET) == m_start)
            return true;
        m_error = errno;
        return false;
    }

    /// Reads up to `size` bytes; 0 at the end, -1 on an error (see GetError).
    long long Read(char* buffer, std::size_t size)
    {
        const long long got = ReadSome(m_fd, buffer, size);
        if (got < 0)
            m_error = errno;
        else if (m_copy >= 0 && !m_copyError)
            m_copyError = WriteAll(m_copy, {buffer, static_cast<std::size_t>(got)});
        return got;
    }

private:
    int m_fd;
    bool m_owned;
    int m_error = 0;
    std::uint64_t m_size = 0;
    bool m_regular = false;
    off_t m_start = 0;
    int m_copy = -1;
    std::error_code m_copyError;
};

// The column, in characters, of the next character of a text given piece by piece.
class ColumnCount {
public:
    void Advance(std::string_view text)
    {
        std::size_t lineStart = text.size();
        while (lineStart > 0 && text[lineStart - 1] != '\n' && text[lineStart - 1] != '\r')
            --lineStart;
        if (lineStart > 0)
            m_characters = 0;
        for (const char c : text.substr(lineStart))
            m_characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    [[nodiscard]] std::uint64_t Next() const { return m_characters + 1; }

private:
    std::uint64_t m_characters = 0;  // since the last line break
};

std::string HexBytes(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s0x%02X", text.empty() ? "" : " ", static_cast<unsigned char>(byte));
        text += hex;
    }
    return text;
}

// What is wrong at the fault, which lies at `where` ("in.csv line 3, column 7").
std::string FaultText(const InputDecoder& decoder, const std::string& where)
{
    const InputDecoder::Fault& fault = *decoder.GetFault();
    if (fault.bytes.empty())
        return where + ": cannot convert from " + decoder.GetEncoding();
    std::string text = where + ": " + (fault.bytes.size() == 1 ? "byte " : "bytes ") + HexBytes(fault.bytes)
        + (fault.bytes.size() == 1 ? " is" : " are") + " not valid " + decoder.GetEncoding();
    if (fault.cutShort)
        text += " (the input ends inside a character)";
    if (decoder.IsUtf8ByDefault())
        text += "; for a file in another encoding, give it, e.g. --encoding windows-1252";
    return text;
}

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

// How a reading of the whole input went: 0, or the exit status of bad input, reported already.
struct Reading {
    int status = kExitSuccess;
    std::uint64_t bytesRead = 0;
};

// Reads the whole input into `table`: decoded, split at the delimiter given or found, record by
// record. Bad input is reported. A table whose rows stopped being taken (a write that failed)
// ends the reading early with status 0, for the owner of the rows to report.
Reading ReadTable(Input& input, const PageOptions& options, const std::string& messageName, CsvTable& table,
    ProgressLine& progress, std::string_view doing)
{
    const CsvReader::Sink sink
        = [&table](CsvReader::Record fields, std::uint64_t line) { return table.Add(fields, line); };
    std::optional<CsvReader> reader;
    if (options.delimiter)
        reader.emplace(sink, *options.delimiter);
    // Without --delimiter, the text of the first record waits here until it tells the delimiter.
    DelimiterSearch search;
    std::string firstRecord;
    InputDecoder decoder(options.encoding.value_or(""));
    ColumnCount column;

    // A record that is still open after a chunk carries that chunk's bytes into the next.
    bool carriedSpecial = false;
    const auto feed = [&](std::string_view decoded) {
        const bool special = carriedSpecial || byte_scan::MayNeedHtmlEscape(decoded.data(), decoded.size());
        table.SetMayNeedEscaping(special);
        column.Advance(decoded);
        if (!reader->Feed(decoded))
            return false;
        carriedSpecial = special && reader->IsInsideRecord();
        return true;
    };
    const auto startReading = [&] {
        reader.emplace(sink, search.GetDelimiter());
        const bool goOn = feed(firstRecord);
        firstRecord = std::string();
        return goOn;
    };
    const auto bad = [&](const std::string& message) {
        progress.Clear();
        Report(message);
        return Reading{kExitUsageError, 0};
    };

    const auto buffer = std::make_unique<char[]>(kCarryRoom + kChunkSize);
    std::size_t carried = 0;  // bytes at the start of the buffer that the decoder gave back
    std::uint64_t bytesRead = 0;
    bool complete = true;
    for (;;) {
        const long long got = input.Read(buffer.get() + carried, kCarryRoom + kChunkSize - carried);
        if (got < 0)
            return bad("Could not read " + Quoted(*options.csv) + ": " + ErrorText(input.GetError()));
        bytesRead += static_cast<std::uint64_t>(got);
        const bool atEnd = got == 0;
        const std::string_view bytes(buffer.get(), carried + static_cast<std::size_t>(got));
        const std::string_view decoded = decoder.Decode(bytes, atEnd);
        const bool ended = atEnd || decoder.GetFault();
        bool goOn = true;
        if (reader) {
            goOn = feed(decoded);
        } else {
            firstRecord.append(decoded);
            if (search.Feed(decoded) || ended || firstRecord.size() > kSearchLimit)
                goOn = startReading();
        }
        if (!goOn) {
            complete = false;
            break;
        }
        if (ended)
            break;
        carried = decoder.GetUnused();
        std::memmove(buffer.get(), bytes.data() + bytes.size() - carried, carried);
        ShowProgress(progress, doing, input.GetSize(), bytesRead, table.GetDataRows());
    }
    table.SetMayNeedEscaping(carriedSpecial);
    if (complete && decoder.GetFault())
        return bad(FaultText(decoder,
            messageName + " line " + std::to_string(reader->GetLine()) + ", column " + std::to_string(column.Next())));
    if (complete && !reader->Finish() && reader->GetUnclosedQuoteLine() != 0)
        return bad(messageName + " line " + std::to_string(reader->GetUnclosedQuoteLine())
            + ": a quoted field is not closed by the end of the input");
    if (!table.GetError().empty())
        return bad(table.GetError() + "; nothing was written");
    if (!table.HasHeader())
        return bad(messageName
            + (options.noHeader ? " is empty: it holds no record"
                                : " is empty: the first line must hold the column titles"));
    return {kExitSuccess, bytesRead};
}

// Rows that are only counted.
class RowCount final : public TableRows {
public:
    void SetMailLinks(bool) override { }
    int AddHeadlineRow(int count, std::span<const std::string_view>) override { return count > 0 ? count : 0; }
    int AddCellRow(std::span<const std::string_view> cells) override { return static_cast<int>(cells.size()); }
};

std::string FolderOf(const std::string& path)
{
    const std::string folder = Utf8FromPath(PathFromUtf8(path).parent_path());
    return folder.empty() ? std::string(".") : folder;
}

// How many data rows a paged set will hold.
struct Count {
    int status = kExitSuccess;  ///< otherwise reported already
    std::uint64_t dataRows = 0;
};

// The data rows of the input, counted by a whole reading before any page is written, so that
// every page can say how many pages there are; bad input is reported then, before anything is
// written. A regular file is then read again from where reading began; a pipe can be read only
// once, so its bytes are kept in a file without a name beside the output (or in the temporary
// folder), which is read instead and is gone when the program ends.
Count CountDataRows(Input& input, const PageOptions& options, const std::string& inputName,
    const std::string& messageName, ProgressLine& progress)
{
    const auto keepFailed = [&](const std::string& reason) {
        progress.Clear();
        Report("Could not keep " + inputName + " to read it twice for paging: " + reason);
        return Count{kExitWriteFailed, 0};
    };
    if (!input.IsRegularFile()) {
        int spool = OpenScratchFile(FolderOf(*options.output));
        if (spool < 0)
            spool = OpenScratchFile(ScratchFolder());
        if (spool < 0)
            return keepFailed(ErrorText(errno));
        input.KeepCopyIn(spool);
    }
    RowCount rows;
    CsvTable counting(rows, messageName, true);  // escaping changes no count
    counting.SetHeaderRecord(!options.noHeader);
    const Reading reading
        = ReadTable(input, options, messageName, counting, progress, "counting the rows of " + inputName);
    if (reading.status != kExitSuccess)
        return {reading.status, 0};
    if (input.GetCopyError())
        return keepFailed(input.GetCopyError().message());
    if (!input.ReadAgain()) {
        progress.Clear();
        Report("Could not read " + Quoted(*options.csv) + ": " + ErrorText(input.GetError()));
        return {kExitUsageError, 0};
    }
    return {kExitSuccess, counting.GetDataRows()};
}

}  // namespace

int RunCsvMode(const PageOptions& options, const Quorvel::Clock& clock)
{
    const std::string& inputPath = *options.csv;
    const std::string& outputPath = *options.output;
    // The page is named after the file; messages name the input as it was given.
    const std::string inputName
        = inputPath == "-" ? std::string("stdin") : Utf8FromPath(PathFromUtf8(inputPath).filename());
    const std::string messageName = inputPath == "-" ? std::string("stdin") : inputPath;

    Input input(inputPath);
    if (input.GetError() != 0) {
        Report("Could not read " + Quoted(inputPath) + ": " + ErrorText(input.GetError()));
        return kExitUsageError;
    }

    // Every text is the user's plain text unless --html says it is markup.
    const auto text = [&](std::string_view given) {
        if (options.html)
            return CString(given);
        return CString(HtmlText(given));
    };
    const auto attribute = [&](std::string_view given) {
        if (options.html)
            return CString(given);
        return CString(HtmlAttribute(given));
    };
    const std::string& link = options.link.value_or("");
    ProgressLine progress;
    const std::string writing = "writing " + (outputPath == "-" ? std::string("to standard output") : outputPath);
    try {
        std::uint64_t expectedRows = 0;
        if (options.rowsPerPage != 0) {
            const Count counted = CountDataRows(input, options, inputName, messageName, progress);
            if (counted.status != kExitSuccess)
                return counted.status;
            expectedRows = counted.dataRows;
        }
        PageSet pages(outputPath,
            {text(options.title.value_or(inputName)), attribute(options.author.value_or("")),
                text(options.caption.value_or(inputName)), text(options.banner.value_or("")), attribute(link),
                text(options.linkText.value_or(link)), attribute(options.background), attribute(options.textColor)},
            clock(), options.rowsPerPage, expectedRows);
        // Reading, decoding and escaping run on a thread of their own, and the pages are written
        // on this one, so that on two cores the CSV costs little more than writing its page.
        RowPipe pipe(pages);
        CsvTable table(pipe, messageName, options.html);
        table.SetHeaderRecord(!options.noHeader);
        Reading reading;
        std::exception_ptr readingFailure;
        {
            const std::jthread reader([&] {
                try {
                    reading = ReadTable(input, options, messageName, table, progress, writing);
                } catch (...) {
                    readingFailure = std::current_exception();
                }
                pipe.Close();
            });
            pipe.Drain();
        }
        if (readingFailure)
            std::rethrow_exception(readingFailure);
        if (reading.status != kExitSuccess)
            return reading.status;
        if (pages.GetError())  // writing failed, which reading stopped for
            return CompletePages(pages, options.open, progress);
        // A file that grew or shrank between the two readings would get links that lead astray.
        if (pages.IsPaged() && (pages.HasMoreRowsThanCounted() || table.GetDataRows() != expectedRows)) {
            progress.Clear();
            Report(messageName + " changed while it was read; nothing was written");
            return kExitUsageError;
        }
        if (progress.IsTerminal() && (reading.bytesRead > kLargeInput || table.GetDataRows() > kManyRows))
            progress.Show(writing);
        return CompletePages(pages, options.open, progress);
    } catch (const std::bad_alloc&) {
        progress.Clear();
        Report("Memory ran out while the page was made; nothing was written");
        return kExitUsageError;
    }
}
