// QuorvelWriter: writes a table page as its rows come, in memory that does not grow with the table.
#pragma once

#include "CString.h"
#include "PageStyle.h"
#include "Quorvel.h"
#include "QuorvelExport.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>

class StreamBuffer;

/// The streaming page writer: the same page as `Quorvel` makes, byte for byte, for the same texts
/// and calls (the same templates, fills, mail links and encoding), but written out as the rows
/// come instead of held. Only a buffer of a few hundred KiB is kept, reused for the whole page, so
/// a page of any size takes the same small memory.
///
/// Open the output first (`Open` or `OpenDescriptor`), then give the header row and the data
/// rows, then `Commit`. A file is written safely, as `Quorvel::WriteToFile` writes it: into a
/// temporary file beside it, which replaces the old file only at `Commit`, so a failure at any
/// point leaves the old file untouched.
///
///     QuorvelWriter page("Prices", "Shop", "Our prices", "", "https://example.org/", "Home",
///                        "#FFFFFF", "#000000");
///     if (page.Open("prices.html")) {
///         page.AddHeadlineRow(2, "Item", "Price");
///         for (const Item& item : items)
///             page.AddCellRow(item.name, item.price);
///     }
///     if (!page.Commit())
///         std::fprintf(stderr, "%s\n", page.GetLastWriteError().message().c_str());
///
/// Differences from `Quorvel`, which a stream cannot undo: the header row is given once (a second
/// `AddHeadlineRow` is refused, see there), the footer is written once, by `Finish`, and the page
/// is never held, so there is no `GetDocument`. Any failure (of opening, writing or committing, or
/// a row given while no output is open) makes every later call a no-op that returns false or 0,
/// and nothing is committed; `GetLastWriteError` says why.
class QUORVEL_API QuorvelWriter {
public:
    /// The buffer that a page is gathered in and the thread that writes it behind, kept from one
    /// writer to the next: a caller that writes many pages one after another gives each writer
    /// the same (see `UseStream`), so that no page makes them anew, nor waits for its thread to
    /// start and end, nor for its last bytes to be written before the next page begins.
    class QUORVEL_API Stream {
    public:
        Stream();
        /// Waits for a write still in progress.
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        /// Where the bytes given so far end: once a writer's `Finish` returned, its page's.
        [[nodiscard]] std::uint64_t Mark() const;
        /// Waits until the bytes up to `mark` are written; why one of them could not be, or empty.
        std::error_code WaitFor(std::uint64_t mark);

    private:
        friend class QuorvelWriter;
        std::unique_ptr<StreamBuffer> m_buffer;
    };

    /// Takes the page's texts, as `Quorvel`'s constructor does: an empty `scrollText` means no
    /// banner, an empty `link` no link paragraph. The time stamp of the credit line is taken here,
    /// once, from `clock`.
    QuorvelWriter(CString title, CString author, CString caption, CString scrollText, CString link, CString linkText,
        CString bkColor, CString textColor, const Quorvel::Clock& clock = &COleDateTime::GetCurrentTime);
    /// Abandons a page that was not committed: a file's temporary file is removed and the old
    /// file stays as it was.
    ~QuorvelWriter();

    QuorvelWriter(const QuorvelWriter&) = delete;
    QuorvelWriter& operator=(const QuorvelWriter&) = delete;
    /// A moved-from writer may only be destroyed or assigned to.
    QuorvelWriter(QuorvelWriter&&) noexcept;
    QuorvelWriter& operator=(QuorvelWriter&&) noexcept;

    /// Starts the page in a temporary file beside `fileName` (resolved against the current
    /// directory), which `Commit` puts in its place; see `SafeFileWriter`. False when it cannot
    /// be made, or when an output is already open.
    [[nodiscard]] bool Open(std::string_view fileName);
    /// Starts the page on the open descriptor `fd`, e.g. 1 for standard output, which stays
    /// open and the caller's. False when an output is already open.
    [[nodiscard]] bool OpenDescriptor(int fd);

    /// Gathers and writes the page through `stream` rather than a buffer of its own; once a page
    /// of the stream was written behind (see `SetWritingBehind`), the next ones are from their
    /// start. Given before the output is opened; the stream outlives the writer and serves one
    /// writer at a time. False, changing nothing, when an output is open already.
    bool UseStream(Stream& stream);

    /// Which page to write: `PageStyle::Classic` (the default), the page as `Quorvel` makes it, or
    /// `PageStyle::Modern` (see PageStyle.h) of the same texts and rows. Takes effect when given
    /// before the header row; later calls change nothing, since the head is written already.
    void SetStyle(PageStyle style);

    /// By default a classic page is written by the thread that adds its rows; with true, once the
    /// page passes 4 MiB (with `fromStart`, from its first 256 KiB on), a thread of its own writes
    /// it while the next rows are made: for a caller whose rows are made on another thread, where
    /// writing is the slow side. A modern page is always written so. Takes effect when given
    /// before the header row.
    void SetWritingBehind(bool writeBehind, bool fromStart = false);
    /// Whether a thread of its own writes the page by now (see `SetWritingBehind`).
    [[nodiscard]] bool IsWritingBehind() const;

    /// By default a cell text in angle brackets becomes a mail link, as in `Quorvel`; with false,
    /// cell texts go into the page exactly as given (for a caller that makes its own links).
    /// Applies to the rows that follow.
    void SetMailLinks(bool mailLinks);

    /// Writes the filled head and the header row of `count` cells, titled `first` and then
    /// `further`, in column order; the count becomes the column count, whatever its value, and
    /// titles beyond it are not read, missing ones are empty. Returns the number of header cells:
    /// `count` when positive, else 0.
    ///
    /// The header row is given once. A second call cannot start the page again, since its head is
    /// already written: it writes nothing, leaves the column count as it is, and returns 0.
    template <class... Texts>
    requires(std::convertible_to<const Texts&, std::string_view>&&...) int AddHeadlineRow(
        int count, const CString& first, const Texts&... further)
    {
        const std::string_view texts[] = {first.View(), std::string_view(further)...};
        return AddHeadlineRow(count, std::span<const std::string_view>(texts));
    }
    /// The same with the titles in a list, for columns known only at run time.
    int AddHeadlineRow(int count, std::span<const std::string_view> titles);
    int AddHeadlineRow(int count, std::initializer_list<std::string_view> titles)
    {
        return AddHeadlineRow(count, std::span<const std::string_view>(titles.begin(), titles.size()));
    }

    /// Writes a data row of as many cells as the column count, from `first` and then `further`;
    /// texts beyond the count are not read, missing ones are empty. With mail links on (the
    /// default), a cell text in angle brackets becomes a mail link (`Quorvel::MakeMailLink`).
    /// Writes nothing before a header row, as `Quorvel` appends nothing then. Returns the number
    /// of data cells: the column count when positive, else 0.
    template <class... Texts>
    requires(std::convertible_to<const Texts&, std::string_view>&&...) int AddCellRow(
        const CString& first, const Texts&... further)
    {
        const std::string_view texts[] = {first.View(), std::string_view(further)...};
        return AddCellRow(std::span<const std::string_view>(texts));
    }
    /// The same with the cell texts in a list.
    int AddCellRow(std::span<const std::string_view> texts);
    int AddCellRow(std::initializer_list<std::string_view> texts)
    {
        return AddCellRow(std::span<const std::string_view>(texts.begin(), texts.size()));
    }

    /// Writes a data row of a classic page whose cell texts are in the page's bytes already: the
    /// ISO-8859-1 that its head declares, into which a classic page turns the UTF-8 texts that
    /// `AddCellRow` takes (ASCII and U+00A0 to U+00FF as themselves, the C1 controls as
    /// "&#65533;", every other character as "&#N;", bytes of no well-formed sequence as they
    /// are). The texts are copied into the page as they are: no conversion, no check, and no mail
    /// links whatever `SetMailLinks` says, so each row is the one that `AddCellRow` writes with
    /// mail links off for the texts they were converted from. For a caller that converts the
    /// texts itself, e.g. with vector instructions. As for `AddCellRow`, texts beyond the column count are not read,
    /// missing ones are empty, and nothing is written before a header row. A modern page is UTF-8 and takes no such
    /// row: it writes nothing, returns 0 and fails the writer with `std::errc::operation_not_supported`. Returns the
    /// number of data cells.
    int AddConvertedCellRow(std::span<const std::string_view> texts);
    /// The most bytes that one byte of UTF-8 becomes in a classic page ("\xC2\x80" is written
    /// "&#65533;"): the room that `ConvertForClassicPage` needs.
    static constexpr std::size_t kMostConvertedBytesPerByte = 4;
    /// Converts the UTF-8 `text` (any bytes) into a classic page's bytes, as `AddCellRow` converts
    /// its texts, at `out`, which has room for `kMostConvertedBytesPerByte` times its size.
    /// Returns the end of what was written.
    static char* ConvertForClassicPage(char* out, std::string_view text) noexcept;

    /// Writes the data rows of `lines`: each line, ending in LF, is one row, whose cells are the
    /// line's texts between `delimiter`s, each row as `AddCellRow` would write it. A modern page
    /// copies such lines straight into its data, which makes them the fastest way in. Text after
    /// the last LF is no row and is not read. Returns false, having written none or some of the
    /// rows, when a row could not be written (see `GetLastWriteError`) or when there is no header
    /// row.
    bool AddDelimitedRows(std::string_view lines, char delimiter);

    /// Completes the page: writes the footer and everything still buffered, and completes a
    /// file without yet putting it in place (`SafeFileWriter::Prepare`), so that a set of pages
    /// can be completed one after another before any of them replaces its old file. A page with
    /// no header row holds the footer alone, as `Quorvel`'s does. True when the whole page was
    /// written; a second call only repeats the answer. On a caller's descriptor through a stream
    /// (see `UseStream`), the last bytes may still be on their way: true when they were handed
    /// on, and the stream's `WaitFor` its `Mark` tells when they are written; the descriptor
    /// stays open until then.
    [[nodiscard]] bool Finish();
    /// Finishes the page if `Finish` has not, and puts a file in place of the old one. True when
    /// the page is complete and, for a file, in place; a second call only repeats the answer.
    [[nodiscard]] bool Commit();

    /// Why the writer failed; empty while all is well.
    [[nodiscard]] std::error_code GetLastWriteError() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
