#include "QuorvelWriter.h"

#include "DelimitedLines.h"
#include "Latin1Encoding.h"
#include "ModernPage.h"
#include "PageParts.h"
#include "PageTemplates.h"
#include "RowFiller.h"
#include "SafeFileWriter.h"
#include "StreamBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tpl = page_templates;

namespace {

// The buffers of a classic page written in place before a thread writes the rest behind: 4 MiB.
constexpr std::size_t kClassicInPlaceBuffers = 16;

// The row sink of a classic page's texts in its bytes already: they are copied as they are.
class CopiedTexts {
public:
    explicit CopiedTexts(StreamBuffer& buffer)
        : m_buffer(buffer)
    { }
    char* BeginRow(std::size_t templateBytes, std::size_t textBytes)
    {
        return m_buffer.BeginRow(templateBytes + textBytes, 0);
    }
    static char* PutTextAt(char* out, std::string_view text)
    {
        const std::size_t size = text.size();
        if (size >= 8 && size <= 16) {
            // A short text, as most cells are, in two overlapping words rather than by a call.
            std::uint64_t head;
            std::uint64_t tail;
            std::memcpy(&head, text.data(), sizeof head);
            std::memcpy(&tail, text.data() + size - 8, sizeof tail);
            std::memcpy(out, &head, sizeof head);
            std::memcpy(out + size - 8, &tail, sizeof tail);
        } else if (size != 0) {
            std::memcpy(out, text.data(), size);  // a missing text is a view without data
        }
        return out + size;
    }
    void EndRow(char* end) { m_buffer.EndRow(end); }
    void PutTemplate(std::string_view bytes) { m_buffer.PutTemplate(bytes); }
    void PutText(std::string_view bytes) { m_buffer.PutTemplate(bytes); }

private:
    StreamBuffer& m_buffer;
};

}  // namespace

struct QuorvelWriter::State {
    enum class Stage { Closed, Open, Finished, Committed };

    CString title, author, caption, bkColor, textColor, marquee, footer;
    // The texts the modern page is made of, kept until the style is settled by the header row.
    CString scrollText, link, linkText;
    COleDateTime moment;
    PageStyle style = PageStyle::Classic;
    std::unique_ptr<ModernPage> modern;
    StreamBuffer own;
    StreamBuffer* buffer = &own;           // own, or a caller's stream's
    std::unique_ptr<SafeFileWriter> file;  // none when writing to a caller's descriptor
    Stage stage = Stage::Closed;
    bool headerWritten = false;
    bool mailLinks = true;
    bool writeBehind = false;
    std::size_t inPlaceBuffers = kClassicInPlaceBuffers;
    int columns = 0;
    std::error_code error;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // The file closes only once nothing is written to it any more; a caller's stream waits itself.
    ~State()
    {
        if (file || buffer == &own)
            buffer->Wait();
    }

    // Records the first failure; a file's temporary file goes at once, since it can no longer
    // become the page.
    bool Fail(std::error_code why)
    {
        if (!error)
            error = why;
        buffer->Wait();
        file.reset();
        return false;
    }
    // Whether bytes may go to the output now; a row with no output open is a failure of its own,
    // so that its rows are not lost without a word.
    bool MayWrite()
    {
        if (error)
            return false;
        if (stage != Stage::Open)
            return Fail(std::make_error_code(std::errc::bad_file_descriptor));
        return true;
    }
    bool MayOpen()
    {
        if (error)
            return false;
        if (stage != Stage::Closed)
            return Fail(std::make_error_code(std::errc::device_or_resource_busy));
        return true;
    }
    bool StartOutput(int fd)
    {
        buffer->SetDescriptor(fd);
        stage = Stage::Open;
        return true;
    }
    // The modern page, made of the texts when it is first needed.
    ModernPage& Modern()
    {
        if (!modern)
            modern = std::make_unique<ModernPage>(
                ModernPage::Texts{title, author, caption, scrollText, link, linkText, bkColor, textColor}, moment);
        return *modern;
    }
    // Takes up a failure of the buffer's last write.
    bool Check()
    {
        if (buffer->GetError())
            return Fail(buffer->GetError());
        return !error;
    }
};

// The texts are taken as Quorvel takes them.
// NOLINTBEGIN(performance-unnecessary-value-param)
QuorvelWriter::QuorvelWriter(CString title, CString author, CString caption, CString scrollText, CString link,
    CString linkText, CString bkColor, CString textColor, const Quorvel::Clock& clock)
    // NOLINTEND(performance-unnecessary-value-param)
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.title = std::move(title);
    s.author = std::move(author);
    s.caption = std::move(caption);
    s.bkColor = std::move(bkColor);
    s.textColor = std::move(textColor);
    s.moment = clock();
    s.marquee = page_parts::BuildBanner(scrollText);
    s.footer = page_parts::BuildFooter(link, linkText, s.moment);
    s.scrollText = std::move(scrollText);
    s.link = std::move(link);
    s.linkText = std::move(linkText);
}

QuorvelWriter::Stream::Stream()
    : m_buffer(std::make_unique<StreamBuffer>())
{ }

QuorvelWriter::Stream::~Stream() = default;

std::uint64_t QuorvelWriter::Stream::Mark() const
{
    return m_buffer->Mark();
}

std::error_code QuorvelWriter::Stream::WaitFor(std::uint64_t mark)
{
    return m_buffer->WaitFor(mark);
}

QuorvelWriter::~QuorvelWriter() = default;
QuorvelWriter::QuorvelWriter(QuorvelWriter&&) noexcept = default;
QuorvelWriter& QuorvelWriter::operator=(QuorvelWriter&&) noexcept = default;

bool QuorvelWriter::Open(std::string_view fileName)
{
    State& s = *m_state;
    if (!s.MayOpen())
        return false;
    auto file = std::make_unique<SafeFileWriter>(fileName);
    if (file->GetError())
        return s.Fail(file->GetError());
    const int fd = file->GetDescriptor();
    s.file = std::move(file);
    return s.StartOutput(fd);
}

bool QuorvelWriter::OpenDescriptor(int fd)
{
    State& s = *m_state;
    if (!s.MayOpen())
        return false;
    if (fd < 0)
        return s.Fail(std::make_error_code(std::errc::bad_file_descriptor));
    return s.StartOutput(fd);
}

bool QuorvelWriter::UseStream(Stream& stream)
{
    State& s = *m_state;
    if (s.stage != State::Stage::Closed)
        return false;
    s.buffer = stream.m_buffer.get();
    return true;
}

void QuorvelWriter::SetStyle(PageStyle style)
{
    State& s = *m_state;
    if (s.headerWritten || s.modern)
        return;
    s.style = style;
}

void QuorvelWriter::SetWritingBehind(bool writeBehind, bool fromStart)
{
    m_state->writeBehind = writeBehind;
    m_state->inPlaceBuffers = fromStart ? 0 : kClassicInPlaceBuffers;
}

bool QuorvelWriter::IsWritingBehind() const
{
    return m_state->buffer->IsWritingBehind();
}

void QuorvelWriter::SetMailLinks(bool mailLinks)
{
    m_state->mailLinks = mailLinks;
}

int QuorvelWriter::AddHeadlineRow(int count, std::span<const std::string_view> titles)
{
    State& s = *m_state;
    if (s.headerWritten || !s.MayWrite())
        return 0;
    const std::size_t cells = count > 0 ? static_cast<std::size_t>(count) : 0;
    const row_filler::RowTexts texts(titles, cells, false, {});
    s.headerWritten = true;
    s.columns = count;
    if (s.style == PageStyle::Modern) {
        // A modern page's rows are made fast enough that writing them is worth a thread.
        s.buffer->WriteBehindFromNow();
        s.Modern().WriteHead(*s.buffer, texts.Texts());
        return s.Check() ? static_cast<int>(cells) : 0;
    }
    // Only a page of many MiB gains by it: on a set's pages of a few MiB the thread's start and
    // handovers cost more than they save (measured on pages of 10,000 rows of 5 short cells).
    if (s.writeBehind)
        s.buffer->WriteBehindFromNow(s.inPlaceBuffers);
    CString head(tpl::kHead);
    page_parts::FillHead(head, {s.title, s.author, s.caption, s.bkColor, s.textColor, s.marquee});
    s.buffer->PutText(head);
    s.buffer->PutTemplate(tpl::kHeadEnd);
    row_filler::FillRow<tpl::kHeadlineCellParts>(*s.buffer, texts.Texts());
    return s.Check() ? static_cast<int>(cells) : 0;
}

int QuorvelWriter::AddCellRow(std::span<const std::string_view> texts)
{
    State& s = *m_state;
    if (s.columns == 0 || !s.MayWrite())
        return 0;
    const std::size_t cells = s.columns > 0 ? static_cast<std::size_t>(s.columns) : 0;
    const auto write = [&s](std::span<const std::string_view> final) {
        if (s.style == PageStyle::Modern)
            s.Modern().WriteRow(*s.buffer, final);
        else
            row_filler::FillRow<tpl::kContentCellParts>(*s.buffer, final);
    };
    // The row's text list only for a row that needs it: its storage is large to make for every row.
    if (row_filler::RowTexts::AreAsGiven(texts, cells, s.mailLinks)) {
        write(texts.first(cells));
    } else {
        const row_filler::RowTexts final(texts, cells, s.mailLinks, {});
        write(final.Texts());
    }
    return s.Check() ? static_cast<int>(cells) : 0;
}

int QuorvelWriter::AddConvertedCellRow(std::span<const std::string_view> texts)
{
    State& s = *m_state;
    if (s.columns == 0 || !s.MayWrite())
        return 0;
    if (s.style == PageStyle::Modern) {
        s.Fail(std::make_error_code(std::errc::operation_not_supported));
        return 0;
    }
    const std::size_t cells = s.columns > 0 ? static_cast<std::size_t>(s.columns) : 0;
    CopiedTexts sink(*s.buffer);
    if (texts.size() >= cells) {
        row_filler::FillRow<tpl::kContentCellParts>(sink, texts.first(cells));
    } else {
        const row_filler::RowTexts final(texts, cells, false, {});
        row_filler::FillRow<tpl::kContentCellParts>(sink, final.Texts());
    }
    return s.Check() ? static_cast<int>(cells) : 0;
}

static_assert(QuorvelWriter::kMostConvertedBytesPerByte == latin1::kMostBytesPerByte);

char* QuorvelWriter::ConvertForClassicPage(char* out, std::string_view text) noexcept
{
    return latin1::ConvertInto(out, text);
}

bool QuorvelWriter::AddDelimitedRows(std::string_view lines, char delimiter)
{
    State& s = *m_state;
    if (s.columns <= 0 || !s.MayWrite())
        return false;
    std::vector<std::string_view> cells;
    // Where the copy finds no row to take, the next rows go as cells without a look, twice as many
    // after each miss in a row (up to 64), so that a table of rows it cannot take costs little more.
    std::size_t misses = 0;
    std::size_t asCells = 0;
    while (!lines.empty()) {
        if (s.style == PageStyle::Modern && asCells == 0) {
            const std::size_t copied = s.Modern().WritePlainRows(*s.buffer, lines, delimiter);
            if (!s.Check())
                return false;
            lines.remove_prefix(copied);
            if (copied != 0)
                misses = 0;
            else
                asCells = std::size_t{1} << std::min<std::size_t>(misses++, 6);
        }
        // A row that is no plain copy, or any row of a classic page, goes as its cells.
        const std::size_t lineEnd = lines.find('\n');
        if (lineEnd == std::string_view::npos)
            break;
        delimited_lines::Split(lines.substr(0, lineEnd), delimiter, cells);
        if (AddCellRow(cells) == 0)
            return false;
        lines.remove_prefix(lineEnd + 1);
        if (asCells != 0)
            --asCells;
    }
    return true;
}

bool QuorvelWriter::Finish()
{
    State& s = *m_state;
    if (s.stage == State::Stage::Finished || s.stage == State::Stage::Committed)
        return !s.error;
    if (!s.MayWrite())
        return false;
    if (s.style == PageStyle::Modern)
        s.Modern().WriteEnd(*s.buffer);
    else
        s.buffer->PutText(s.footer);
    // A page on a caller's stream leaves its last bytes to the stream: the next page begins while
    // they are written.
    if (s.buffer != &s.own && !s.file)
        s.buffer->Hand();
    else
        s.buffer->Flush();
    if (!s.Check())
        return false;
    if (s.file && !s.file->Prepare())
        return s.Fail(s.file->GetError());
    s.stage = State::Stage::Finished;
    return true;
}

bool QuorvelWriter::Commit()
{
    State& s = *m_state;
    if (s.stage == State::Stage::Committed)
        return !s.error;
    if (!Finish())
        return false;
    if (s.file && !s.file->Commit())
        return s.Fail(s.file->GetError());
    s.stage = State::Stage::Committed;
    return true;
}

std::error_code QuorvelWriter::GetLastWriteError() const
{
    return m_state->error;
}
