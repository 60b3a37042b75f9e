#include "CsvMode.h"

#include "ConvertedRows.h"
#include "CsvPieceCount.h"
#include "CsvReader.h"
#include "CsvRecordCount.h"
#include "CsvTable.h"
#include "DelimiterSearch.h"
#include "Diagnostics.h"
#include "EncodingGuess.h"
#include "ExitStatus.h"
#include "HtmlEscape.h"
#include "InputDecoder.h"
#include "InputIsOutput.h"
#include "LeadingLines.h"
#include "PageOutput.h"
#include "PageSet.h"
#include "ProgressLine.h"
#include "RowPipe.h"
#include "SafeFileWriter.h"
#include "TableRows.h"
#include "TextScan.h"
#include "ToolFiles.h"
#include "UsableCores.h"
#include "Utf8Path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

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
// A paged set's count goes on in pieces on this many threads at most (more gain little, as the
// copies from the file take the memory's bandwidth, and each takes a buffer), each of this much
// text at least, for an input of more than this.
constexpr std::size_t kMostCountThreads = 4;
constexpr std::uint64_t kSmallestPiece = 1024 * 1024;
// The pieces a thread takes in turn: one that a busy core slows takes fewer, where one piece
// each left the others waiting for it.
constexpr std::size_t kPiecesPerThread = 4;
constexpr std::uint64_t kPiecesWorthIt = 4 * 1024 * 1024;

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
        if (fstat(m_fd, &info) != 0) {
            m_error = errno;
            return;
        }
        m_status = info;
        if (S_ISREG(info.st_mode)) {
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
    /// What fstat says of the input as it was opened.
    [[nodiscard]] const struct stat& GetStatus() const { return m_status; }
    /// True for a regular file, which can be read again from where reading began.
    [[nodiscard]] bool IsRegularFile() const { return m_regular; }
    /// The size of a regular file; 0 for a pipe or terminal, whose size is not known.
    [[nodiscard]] std::uint64_t GetSize() const { return m_size; }
    /// Where in a regular file reading began.
    [[nodiscard]] std::uint64_t GetStart() const { return static_cast<std::uint64_t>(m_start); }

    /// Counts the records of a regular file from byte `offset` on, in pieces on `options.threads`
    /// threads (see `CountRecordsInPieces`), leaving the position of reading where it was.
    std::optional<std::uint64_t> CountRecordsFrom(std::uint64_t offset, const PieceCountOptions& options)
    {
        const off_t position = lseek(m_fd, 0, SEEK_CUR);
        if (position < 0)
            return std::nullopt;
        const int fd = m_fd;
        const std::optional<std::uint64_t> records = CountRecordsInPieces(
            [fd](char* buffer, std::size_t size, std::uint64_t at) { return ReadAt(fd, buffer, size, at); }, offset,
            m_size, options);
        if (lseek(m_fd, position, SEEK_SET) != position) {
            m_lostPosition = errno;  // the reading cannot go on: it says so at its next read
            return std::nullopt;
        }
        return records;
    }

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
        if (m_lostPosition != 0) {
            m_error = m_lostPosition;
            return -1;
        }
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
    struct stat m_status { };
    std::uint64_t m_size = 0;
    bool m_regular = false;
    off_t m_start = 0;
    int m_copy = -1;
    std::error_code m_copyError;
    int m_lostPosition = 0;  // why the position of reading could not be put back, if it could not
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

// What is wrong at the fault, which lies at `where` ("in.csv line 3, column 7"); `likely` is the
// encoding the input is most likely in, when it was read as UTF-8 only by default.
std::string FaultText(const InputDecoder& decoder, const std::string& where, const std::string& likely)
{
    const InputDecoder::Fault& fault = *decoder.GetFault();
    if (fault.bytes.empty())
        return where + ": cannot convert from " + decoder.GetEncoding();
    std::string text = where + ": " + (fault.bytes.size() == 1 ? "byte " : "bytes ") + HexBytes(fault.bytes)
        + (fault.bytes.size() == 1 ? " is" : " are") + " not valid " + decoder.GetEncoding();
    if (fault.cutShort)
        text += " (the input ends inside a character)";
    if (decoder.IsUtf8ByDefault())
        text += "; for a file in another encoding, give it: most likely --encoding " + likely;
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
    std::string note;                    ///< what standard error should say of a reading that went well
    std::uint64_t rowsCountedApart = 0;  ///< data rows that a count of the rest found, beyond the table's
};

// Counts the data rows of the rest of the input from a byte right after a record, apart from
// the reading, given the delimiter and the table's columns: their number, or nothing when that
// count cannot tell (the reading then goes on and finds what there is to report).
using RestCount
    = std::function<std::optional<std::uint64_t>(std::uint64_t offset, char delimiter, std::size_t columns)>;

// Built by appending: GCC 12 warns wrongly (-Wrestrict) of `"text" + std::string(...)` at -O3.
std::string DelimiterName(char delimiter, char quote)
{
    if (delimiter == '\t')
        return "tab";
    std::string name(1, quote);
    name += delimiter;
    name += quote;
    return name;
}

// What to say of a table of one column that another delimiter would split alike.
std::string OneColumnNote(const DelimiterSearch& search, char delimiter, const std::string& messageName)
{
    const char other = search.GetAlternative(delimiter);
    if (other == '\0')
        return {};
    const std::size_t records = search.GetRecords();
    std::string note = messageName;
    note += " was read as one column, split by ";
    note += DelimiterName(delimiter, '"');
    note += "; ";
    note += DelimiterName(other, '"');
    note += " splits ";
    if (records == 1) {
        note += "its first record";
    } else {
        note += "each of its first ";
        note += std::to_string(records);
        note += " records";
    }
    note += " into ";
    note += std::to_string(search.GetFirstFields(other));
    note += " fields (--delimiter ";
    note += DelimiterName(other, '\'');
    note += ')';
    return note;
}

// Reads the whole input into `table`: decoded, its leading lines taken off, split at the
// delimiter given or found, record by record. Bad input is reported. A table whose rows stopped
// being taken (a write that failed) ends the reading early with status 0, for the owner of the
// rows to report. The `Reader` is a `CsvReader`, whose records become rows, or a
// `CsvRecordCount`, whose records are only counted (and checked as the rows would be).
template <class Reader>
Reading ReadTable(Input& input, const PageOptions& options, const std::string& messageName, CsvTable& table,
    ProgressLine& progress, std::string_view doing, RestCount countRest = {})
{
    constexpr bool kRows = std::is_same_v<Reader, CsvReader>;
    std::optional<Reader> reader;
    typename Reader::Sink sink;
    // A modern page takes the records that need nothing done to them as the lines they are, once
    // the first record has set the columns.
    bool takesLines = options.style == PageStyle::Modern;
    if constexpr (kRows)
        sink = [&table, &reader, &takesLines](CsvReader::Record fields, std::uint64_t line) {
            if (!table.Add(fields, line, reader->GetLine() != line, reader->GetQuotesLeftDoubled()))
                return false;
            if (takesLines) {
                takesLines = false;
                const char delimiter = reader->GetDelimiter();
                reader->SetLinesSink([&table, delimiter](std::string_view lines, std::size_t rows,
                                         std::uint64_t) { return table.AddLines(lines, rows, delimiter); },
                    table.GetColumns());
            }
            return true;
        };
    else
        sink = [&table](std::size_t fields, std::uint64_t line) { return table.Count(fields, line); };
    const auto maxField = static_cast<std::size_t>(
        std::min<std::uint64_t>(options.maxFieldSize, std::numeric_limits<std::size_t>::max()));
    LeadingLines leading(options.skipLines);
    // The first records are looked at for the delimiter, or, when one is given, for what else
    // would split them; until the delimiter is settled, their text waits here.
    DelimiterSearch search;
    bool searched = false;
    std::string firstRecords;
    InputDecoder decoder(options.encoding.value_or(""));
    ColumnCount column;
    std::string likely;  // the encoding a fault suggests

    // A record that is still open after a chunk carries that chunk's bytes into the next.
    // Each chunk's bytes that escaping may change are marked in one pass, so that a field that
    // lies in the chunk needs no look of its own unless one of its bytes is marked; its stops for
    // the reader in another.
    bool carriedSpecial = false;
    std::vector<std::uint64_t> marks;
    std::vector<std::uint64_t> fieldEnds;
    std::vector<std::uint64_t> quotedStops;
    const auto feed = [&](std::string_view decoded) {
        if constexpr (kRows) {
            const std::size_t words = text_scan::MarkWords(decoded.size());
            marks.resize(words);
            fieldEnds.resize(words);
            quotedStops.resize(words);
            text_scan::MarkBytesToLookAt(decoded, marks.data());
            text_scan::MarkStructure(decoded, reader->GetDelimiter(), fieldEnds.data(), quotedStops.data());
            const bool special = carriedSpecial || text_scan::AnyMarked(marks.data(), 0, decoded.size());
            table.SetMayNeedEscaping(special);
            table.SetMarkedText(decoded, marks.data());
            const bool goOn = reader->Feed(decoded, fieldEnds.data(), quotedStops.data(), marks.data());
            table.SetMarkedText({}, nullptr);
            if (!goOn)
                return false;
            carriedSpecial = special && reader->IsInsideRecord();
            return true;
        } else {
            return reader->Feed(decoded);  // a count escapes nothing
        }
    };
    const auto delimiter = [&] {
        if (options.delimiter)
            return *options.delimiter;
        return leading.GetDelimiter() ? *leading.GetDelimiter() : search.GetDelimiter();
    };
    // The rows' escaping reads a field with its quotes written twice as it stands in the chunk.
    const auto makeReader = [&] {
        reader.emplace(sink, delimiter(), leading.GetLines() + 1);
        reader->SetMaxFieldSize(maxField);
        if constexpr (kRows)
            reader->SetQuotesLeftDoubled(!options.html);
    };
    const auto startReading = [&] {
        makeReader();
        const bool goOn = feed(firstRecords);
        firstRecords = std::string();
        return goOn;
    };
    const auto bad = [&](const std::string& message) {
        progress.Clear();
        Report(message);
        return Reading{kExitUsageError, 0, {}};
    };

    const auto buffer = std::make_unique<char[]>(kCarryRoom + kChunkSize);
    std::size_t carried = 0;  // bytes at the start of the buffer that the decoder gave back
    std::uint64_t bytesRead = 0;
    bool complete = true;
    std::uint64_t rowsCountedApart = 0;
    bool restCounted = false;
    for (;;) {
        const long long got = input.Read(buffer.get() + carried, kCarryRoom + kChunkSize - carried);
        if (got < 0)
            return bad("Could not read " + Quoted(*options.csv) + ": " + ErrorText(input.GetError()));
        bytesRead += static_cast<std::uint64_t>(got);
        const bool atEnd = got == 0;
        const std::string_view bytes(buffer.get(), carried + static_cast<std::size_t>(got));
        std::string_view decoded = decoder.Decode(bytes, atEnd);
        const bool ended = atEnd || decoder.GetFault();
        if (decoder.GetFault() && decoder.IsUtf8ByDefault())
            likely = LikelyEncoding(bytes);
        column.Advance(decoded);
        if (!reader)
            decoded = leading.Feed(decoded, ended);
        if (!searched)
            searched = search.Feed(decoded);
        bool goOn = true;
        if (reader && countRest && !ended && decoder.IsCheckingUtf8() && table.HasHeader()) {
            // The text up to its last line feed here, then the rest counted apart when that line
            // feed ended a record; else on as before.
            const std::size_t lastLineFeed = decoded.rfind('\n');
            const std::string_view head
                = decoded.substr(0, lastLineFeed == std::string_view::npos ? 0 : lastLineFeed + 1);
            goOn = feed(head);
            if (goOn && !head.empty() && !reader->IsInsideRecord()) {
                const std::uint64_t offset = input.GetStart() + bytesRead - bytes.size()
                    + static_cast<std::uint64_t>(head.data() + head.size() - bytes.data());
                if (const std::optional<std::uint64_t> rest
                    = countRest(offset, reader->GetDelimiter(), table.GetColumns())) {
                    rowsCountedApart = *rest;
                    restCounted = true;
                } else {
                    countRest = {};  // something to report lies ahead: this reading finds it
                }
            }
            if (goOn && !restCounted)
                goOn = feed(decoded.substr(head.size()));
        } else if (reader) {
            goOn = feed(decoded);
        } else if (leading.IsDone()) {
            const bool settled = options.delimiter || leading.GetDelimiter() || searched;
            if (settled && firstRecords.empty()) {
                makeReader();
                goOn = feed(decoded);
            } else {
                firstRecords.append(decoded);
                if (settled || ended || firstRecords.size() > kSearchLimit)
                    goOn = startReading();
            }
        } else if (ended) {
            goOn = startReading();
        }
        if (!goOn) {
            complete = false;
            break;
        }
        if (ended || restCounted)
            break;
        carried = decoder.GetUnused();
        std::memmove(buffer.get(), bytes.data() + bytes.size() - carried, carried);
        ShowProgress(progress, doing, input.GetSize(), bytesRead, table.GetDataRows());
    }
    if constexpr (kRows)
        table.SetMayNeedEscaping(carriedSpecial);
    if (reader && reader->GetOversizedFieldLine() != 0)
        return bad(messageName + " line " + std::to_string(reader->GetOversizedFieldLine())
            + ": a field is longer than --max-field-size allows (" + std::to_string(options.maxFieldSize)
            + " bytes); nothing was written");
    if (complete && decoder.GetFault())
        return bad(FaultText(decoder,
            messageName + " line " + std::to_string(reader->GetLine()) + ", column " + std::to_string(column.Next()),
            likely));
    if (complete && !reader->Finish() && reader->GetUnclosedQuoteLine() != 0)
        return bad(messageName + " line " + std::to_string(reader->GetUnclosedQuoteLine())
            + ": a quoted field is not closed by the end of the input");
    if (!table.GetError().empty())
        return bad(table.GetError() + "; nothing was written");
    if (!table.HasHeader()) {
        const std::string skipped
            = options.skipLines == 1 ? "the 1 line" : "the " + std::to_string(options.skipLines) + " lines";
        if (options.skipLines != 0)
            return bad(messageName + " holds no record after " + skipped + " that --skip-lines leaves unread");
        return bad(messageName
            + (options.noHeader ? " is empty: it holds no record"
                                : " is empty: the first line must hold the column titles"));
    }
    const std::string note = table.GetColumns() == 1 ? OneColumnNote(search, delimiter(), messageName) : std::string();
    return {kExitSuccess, bytesRead, note, rowsCountedApart};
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

// Reports a page that would be written over the input (standard output included); false then.
bool OutputSparesInput(
    const Input& input, const PageOptions& options, const std::string& messageName, std::uint64_t pageCount)
{
    const std::optional<PageOverInput> page = FindPageOverInput(input.GetStatus(), *options.output, pageCount);
    if (!page)
        return true;
    std::string what = page->name == "-" ? std::string("Standard output") : Quoted(page->name);
    if (options.rowsPerPage != 0)
        what += ", page " + std::to_string(page->number) + " of the set,";
    Report(what + " is the input " + Quoted(messageName)
        + ": writing the page there would destroy it; nothing was written (give --output another name)");
    return false;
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
    CsvTable counting(rows, messageName, true);
    counting.SetHeaderRecord(!options.noHeader);
    // A regular file in UTF-8 is counted on several cores: after its first records, in pieces.
    RestCount countRest;
    const std::size_t threads = std::min(UsableCores(), kMostCountThreads);
    if (input.IsRegularFile() && threads > 1 && input.GetSize() > input.GetStart() + kPiecesWorthIt)
        countRest = [&](std::uint64_t offset, char delimiter, std::size_t columns) {
            const auto maxField = static_cast<std::size_t>(
                std::min<std::uint64_t>(options.maxFieldSize, std::numeric_limits<std::size_t>::max()));
            const std::uint64_t left = input.GetSize() > offset ? input.GetSize() - offset : 0;
            const auto pieces
                = static_cast<std::size_t>(std::min<std::uint64_t>(threads * kPiecesPerThread, left / kSmallestPiece));
            if (pieces < 2)
                return std::optional<std::uint64_t>();
            return input.CountRecordsFrom(offset, {delimiter, maxField, columns, std::min(threads, pieces), pieces});
        };
    const Reading reading = ReadTable<CsvRecordCount>(
        input, options, messageName, counting, progress, "counting the rows of " + inputName, countRest);
    if (reading.status != kExitSuccess)
        return {reading.status, 0};
    if (input.GetCopyError())
        return keepFailed(input.GetCopyError().message());
    if (!input.ReadAgain()) {
        progress.Clear();
        Report("Could not read " + Quoted(*options.csv) + ": " + ErrorText(input.GetError()));
        return {kExitUsageError, 0};
    }
    return {kExitSuccess, counting.GetDataRows() + reading.rowsCountedApart};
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

    // The first page is looked at before a long count, the others once their number is known.
    if (!OutputSparesInput(input, options, messageName, 1))
        return kExitUsageError;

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
            const std::uint64_t pages = expectedRows == 0 ? 1 : (expectedRows - 1) / options.rowsPerPage + 1;
            if (!OutputSparesInput(input, options, messageName, pages))
                return kExitUsageError;
        }
        PageSet pages(outputPath,
            {text(options.title.value_or(inputName)), attribute(options.author.value_or("")),
                text(options.caption.value_or(inputName)), text(options.banner.value_or("")), attribute(link),
                text(options.linkText.value_or(link)), attribute(options.background), attribute(options.textColor)},
            clock(), options.rowsPerPage, expectedRows);
        pages.SetStyle(options.style);
        // On one core a second thread only takes turns with this one, and the pipe's copy and
        // the handovers are work that nothing gains by: this thread then reads and writes.
        const bool threads = UsableCores() > 1;
        // Writing is then the slow side: a large page is written on a thread of its own too.
        pages.SetWritingBehind(threads);
        // Reading, decoding and escaping run on a thread of their own, and the pages are written
        // on this one, so that on two cores the CSV costs little more than writing its page.
        // Where no thread can be started (a limit of processes), this one reads too.
        // A classic page's texts are converted on the way in, on the thread that writes it.
        ConvertedRows converted(pages);
        RowPipe pipe(converted);
        CsvTable table(pipe, messageName, options.html);
        table.SetHeaderRecord(!options.noHeader);
        CsvTable direct(converted, messageName, options.html);
        direct.SetHeaderRecord(!options.noHeader);
        CsvTable* read = &table;
        Reading reading;
        std::exception_ptr readingFailure;
        std::optional<std::jthread> reader;
        try {
            if (threads)
                reader.emplace([&] {
                    try {
                        reading = ReadTable<CsvReader>(input, options, messageName, table, progress, writing);
                    } catch (...) {
                        readingFailure = std::current_exception();
                    }
                    pipe.Close();
                });
        } catch (const std::system_error&) { }
        if (!reader)
            read = &direct;
        if (reader) {
            pipe.Drain();
            reader.reset();
        } else {
            reading = ReadTable<CsvReader>(input, options, messageName, direct, progress, writing);
        }
        if (readingFailure)
            std::rethrow_exception(readingFailure);
        if (reading.status != kExitSuccess)
            return reading.status;
        if (!reading.note.empty()) {
            progress.Clear();
            Report(reading.note);
        }
        if (pages.GetError())  // writing failed, which reading stopped for
            return CompletePages(pages, options.open, progress);
        // A file that grew or shrank between the two readings would get links that lead astray.
        if (pages.IsPaged() && (pages.HasMoreRowsThanCounted() || read->GetDataRows() != expectedRows)) {
            progress.Clear();
            Report(messageName + " changed while it was read; nothing was written");
            return kExitUsageError;
        }
        if (progress.IsTerminal() && (reading.bytesRead > kLargeInput || read->GetDataRows() > kManyRows))
            progress.Show(writing);
        return CompletePages(pages, options.open, progress);
    } catch (const std::bad_alloc&) {
        progress.Clear();
        Report("Memory ran out while the page was made; nothing was written");
        return kExitUsageError;
    }
}
