#include "CsvMode.h"

#include "ByteScan.h"
#include "CsvReader.h"
#include "CsvTable.h"
#include "DelimiterSearch.h"
#include "Diagnostics.h"
#include "ExitStatus.h"
#include "HtmlEscape.h"
#include "InputDecoder.h"
#include "ProgressLine.h"
#include "ShellOpen.h"
#include "SystemMemory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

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
    // The page is named after the file; messages name the input as it was given.
    const std::string inputName
        = inputPath == "-" ? std::string("stdin") : std::filesystem::path(inputPath).filename().string();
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
    try {
        Quorvel page(text(options.title.value_or(inputName)), attribute(options.author.value_or("")),
            text(options.caption.value_or(inputName)), text(options.banner.value_or("")), attribute(link),
            text(options.linkText.value_or(link)), attribute(options.background), attribute(options.textColor), clock);

        const std::uint64_t available = AvailableMemory();
        CsvTable table(page, messageName, options.html, available > kMemoryReserve ? available - kMemoryReserve : 0);
        table.SetHeaderRecord(!options.noHeader);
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

        const auto buffer = std::make_unique<char[]>(kCarryRoom + kChunkSize);
        std::size_t carried = 0;  // bytes at the start of the buffer that the decoder gave back
        std::uint64_t bytesRead = 0;
        bool complete = true;
        for (;;) {
            const ssize_t got = input.Read(buffer.get() + carried, kCarryRoom + kChunkSize - carried);
            if (got < 0) {
                progress.Clear();
                Report("Could not read " + Quoted(inputPath) + ": " + ErrorText(input.GetError()));
                return kExitUsageError;
            }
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
            ShowProgress(progress, inputName, input.GetSize(), bytesRead, table.GetDataRows());
        }
        table.SetMayNeedEscaping(carriedSpecial);
        if (complete && decoder.GetFault()) {
            progress.Clear();
            Report(FaultText(decoder,
                messageName + " line " + std::to_string(reader->GetLine()) + ", column "
                    + std::to_string(column.Next())));
            return kExitUsageError;
        }
        if (complete && !reader->Finish() && reader->GetUnclosedQuoteLine() != 0) {
            progress.Clear();
            Report(messageName + " line " + std::to_string(reader->GetUnclosedQuoteLine())
                + ": a quoted field is not closed by the end of the input");
            return kExitUsageError;
        }
        if (!table.GetError().empty()) {
            progress.Clear();
            Report(table.GetError() + "; nothing was written");
            return kExitUsageError;
        }
        if (!table.HasHeader()) {
            Report(messageName
                + (options.noHeader ? " is empty: it holds no record"
                                    : " is empty: the first line must hold the column titles"));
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
