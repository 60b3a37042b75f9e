// Drives Quorvel and the streaming QuorvelWriter through the same random calls and checks that
// they write the same bytes.
#include "FuzzInput.h"

#include "Quorvel.h"
#include "QuorvelWriter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Both objects get this one clock, so the time of a run cannot make their pages differ.
COleDateTime FixedMoment()
{
    return COleDateTime(2004, 3, 5, 14, 7, 9);
}

// A file in memory, made once and emptied for every input.
class MemoryFile {
public:
    explicit MemoryFile(const char* name)
        : m_fd(memfd_create(name, MFD_CLOEXEC))
    {
        FUZZ_CHECK(m_fd >= 0);
    }
    // Truncating leaves the file offset where it was, so the rewind is needed too: without it the
    // next write would start past the end and leave a gap of zero bytes. The descriptor stays
    // owned by this object.
    int Empty() const
    {
        FUZZ_CHECK(ftruncate(m_fd, 0) == 0 && lseek(m_fd, 0, SEEK_SET) == 0);
        return m_fd;
    }
    // Moves the offset that writers of the descriptor share, and leaves it at the end of the file.
    std::string Bytes() const
    {
        std::string bytes;
        char buffer[65536];
        FUZZ_CHECK(lseek(m_fd, 0, SEEK_SET) == 0);
        for (ssize_t got; (got = read(m_fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(got));
        return bytes;
    }

private:
    int m_fd;
};

bool IsMailLinkText(std::string_view text)
{
    return text.size() >= 2 && text.front() == '<' && text.back() == '>';
}

std::vector<std::string_view> TakeTexts(FuzzInput& in)
{
    std::vector<std::string_view> texts(static_cast<std::size_t>(in.Number(0, 9)));
    for (std::string_view& text : texts)
        text = in.Text();
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const MemoryFile quorvelFile("quorvel"), writerFile("writer");
    FuzzInput in(data, size);
    std::array<std::string_view, 8> t;
    for (std::string_view& text : t)
        text = in.Text();
    Quorvel page(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], &FixedMoment);
    QuorvelWriter writer(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], &FixedMoment);
    FUZZ_CHECK(writer.OpenDescriptor(writerFile.Empty()));

    bool headerGiven = false;
    bool mailLinks = true;
    int columns = 0;
    std::vector<std::string_view> lastRow;
    for (int calls = 0; calls < 64 && !in.AtEnd(); ++calls) {
        const std::uint8_t choice = in.Byte();
        switch (choice % 4) {
        case 0: {
            static constexpr std::array<int, 3> kFar = {INT_MIN, -1000000, INT_MIN + 1};
            const std::uint8_t byte = in.Byte();
            // Bytes 253 to 255 pick a far negative count; the rest give -3 to 8, so 14 gives -1.
            const int count = byte >= 253 ? kFar[byte - 253] : byte % 12 - 3;
            const std::vector<std::string_view> titles = TakeTexts(in);
            if (headerGiven) {
                // The stream cannot restart, so Quorvel is not asked to.
                FUZZ_CHECK(writer.AddHeadlineRow(count, titles) == 0);
            } else {
                // The header counts as given whatever the calls return, even for a negative count.
                FUZZ_CHECK(writer.AddHeadlineRow(count, titles) == page.AddHeadlineRow(count, titles));
                headerGiven = true;
                columns = count;
            }
            break;
        }
        case 1:
        case 2: {
            // A new row, or the last one many times over, so that pages cross many buffers.
            const int times = choice % 4 == 1 ? 1 : 1 + in.Byte() * 4;
            if (choice % 4 == 1)
                lastRow = TakeTexts(in);
            // Without mail links the writer matches Quorvel only on rows that hold no mail link.
            const std::size_t cells = std::min(lastRow.size(), static_cast<std::size_t>(std::max(columns, 0)));
            if (!mailLinks
                && std::any_of(lastRow.begin(), lastRow.begin() + static_cast<std::ptrdiff_t>(cells), IsMailLinkText))
                break;
            // Comparing each result stops at the first row that only one side accepts.
            for (int i = 0; i < times; ++i)
                FUZZ_CHECK(writer.AddCellRow(lastRow) == page.AddCellRow(lastRow));
            break;
        }
        default:
            mailLinks = in.Byte() % 2 == 0;
            // Only the writer is told, so the local flag must follow it for the row check above.
            writer.SetMailLinks(mailLinks);
            break;
        }
    }
    FUZZ_CHECK(writer.Commit());
    FUZZ_CHECK(!writer.GetLastWriteError());
    // The page goes out whole here, whereas the writer has held its descriptor since before the
    // first row.
    FUZZ_CHECK(page.WriteToDescriptor(quorvelFile.Empty()));
    FUZZ_CHECK(writerFile.Bytes() == quorvelFile.Bytes());
    return 0;
}
