// Quorvel: writes a web page that holds a table.
#pragma once

#include "COleDateTime.h"
#include "CString.h"
#include "QuorvelExport.h"

#include <concepts>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <system_error>

/// The page generator: one object makes one HTML 4.01 page with a centred, captioned table,
/// an optional scrolling banner, and a footer with an optional link and a credit line that
/// carries the moment the object was constructed.
///
/// Texts go into the page as they are: markup in them takes effect. They are UTF-8; the page
/// declares ISO-8859-1, so when it is written, ASCII and U+00A0 to U+00FF become single bytes,
/// the C1 controls U+0080 to U+009F "&#65533;", and the rest character references such as
/// "&#8364;". A byte that is not part of a well-formed sequence is written unchanged.
///
///     Quorvel page("Prices", "Shop", "Our prices", "", "https://example.org/", "Home",
///                  "#FFFFFF", "#000000");
///     page.AddHeadlineRow(2, "Item", "Price");
///     page.AddCellRow("Tea", "2.50");
///     page.AddCellRow("<orders@example.org>", "ask");  // becomes a mail link
///     if (!page.WriteToFile("prices.html"))
///         std::fprintf(stderr, "%s\n", page.GetLastWriteError().message().c_str());
///
/// A second `AddHeadlineRow` starts the page again from its head; every `WriteToFile`
/// appends the footer to the page before writing it, so a second one writes two footers.
class QUORVEL_API Quorvel {
public:
    /// Where the construction moment comes from; tests put a fixed moment here.
    using Clock = std::function<COleDateTime()>;

    /// Takes the page's texts. An empty `scrollText` means no banner, an empty `link` no link
    /// paragraph (and `linkText` is then unused). Colours are used as given, e.g. "#C0C0C0".
    /// The time stamp of the credit line is taken here, once, from `clock`.
    Quorvel(CString title, CString author, CString caption, CString scrollText, CString link, CString linkText,
        CString bkColor, CString textColor, const Clock& clock = &COleDateTime::GetCurrentTime);
    virtual ~Quorvel();

    // A page can be large: it moves, and is never copied by accident.
    Quorvel(const Quorvel&) = delete;
    Quorvel& operator=(const Quorvel&) = delete;
    Quorvel(Quorvel&&) noexcept = default;
    Quorvel& operator=(Quorvel&&) noexcept = default;

    /// Starts the page from its filled head and appends the header row of `count` cells, titled
    /// `first` and then `further`, in column order. The count becomes the table's column count,
    /// whatever its value; titles beyond it are not read, missing ones are empty.
    /// Returns the number of header cells: `count` when positive, else 0.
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

    /// By default a cell text in angle brackets becomes a mail link; with false, cell texts go into
    /// the page exactly as given (for a caller that makes its own links), as with
    /// `QuorvelWriter::SetMailLinks`. Applies to the rows that follow.
    void SetMailLinks(bool mailLinks) { m_bMailLinks = mailLinks; }

    /// Appends a data row of as many cells as the column count, from `first` and then `further`;
    /// texts beyond the count are not read, missing ones are empty. With mail links on (the
    /// default), a cell text in angle brackets becomes a mail link (`MakeMailLink`). Appends
    /// nothing before a header row.
    /// Returns the number of data cells: the column count when positive, else 0.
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

    /// Turns a text of the form "<...>" into a mail link: every "<" and ">" is removed and the
    /// rest becomes `<a href="mailto:%20rest">rest</a>`. Returns 1 when it did, 0 when the text
    /// does not begin with "<" and end with ">" (it is then unchanged).
    static int MakeMailLink(CString& text);

    /// Appends the footer to the page and writes the page to the file `name`, resolved against
    /// the current directory. The old file is replaced only once the new one is complete: a
    /// failed write leaves it untouched. Returns true when the whole page reached the file.
    [[nodiscard]] bool WriteToFile(CString name);
    /// Appends the footer to the page and writes the page to the open descriptor `fd`, e.g. 1 for
    /// standard output. Returns true when the whole page was written.
    [[nodiscard]] bool WriteToDescriptor(int fd);
    /// Why the last write failed; empty after a successful one.
    [[nodiscard]] std::error_code GetLastWriteError() const { return m_lastWriteError; }
    /// True when the last `WriteToFile` put the whole page in place under its name, even when
    /// the flush of its folder then failed (`GetLastWriteError` says why): the name holds the new
    /// page, which a power loss may still take back.
    [[nodiscard]] bool IsLastPageInPlace() const { return m_lastPageInPlace; }

    /// Makes room for a page of `length` bytes, so that a caller who knows the size in advance
    /// builds it without the document growing step by step. Changes nothing in the page.
    void Preallocate(std::size_t length) { m_strDocument.Preallocate(static_cast<CString::Index>(length)); }

    /// The page as it stands, in UTF-8, before any footer that a write appends.
    [[nodiscard]] const CString& GetDocument() const { return m_strDocument; }
    /// The finished footer.
    [[nodiscard]] const CString& GetFooter() const { return m_strFooter; }

private:
    CString m_strScrollText;
    CString m_strDocument;
    CString m_strTitle;
    CString m_strAuthor;
    CString m_strBkColor;
    CString m_strTextColor;
    CString m_strCaption;
    CString m_strLink;
    CString m_strLinkText;
    CString m_strMarquee;
    CString m_strHead;
    CString m_strFooter;
    int m_nColumns = 0;
    bool m_bMailLinks = true;
    std::error_code m_lastWriteError;
    bool m_lastPageInPlace = false;
};
