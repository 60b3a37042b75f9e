// The filling of a table row, written once for both page writers against a small sink interface.
#pragma once

#include "CString.h"
#include "PageTemplates.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace row_filler {

/// Where a row goes. `BeginRow` is told the size of the row's template bytes (ASCII) and of its
/// texts (UTF-8) before any of them is put. It returns where the whole row goes in at once, with
/// texts put by `PutTextAt` (which returns their end) and the end told to `EndRow`; or null when
/// the row must go piece by piece, through `PutTemplate` and `PutText`.
template <class Sink>
concept RowSink = requires(Sink& sink, std::size_t size, std::string_view bytes, char* at)
{
    at = sink.BeginRow(size, size);
    at = Sink::PutTextAt(at, bytes);
    sink.EndRow(at);
    sink.PutTemplate(bytes);
    sink.PutText(bytes);
};

/// The final texts of one row's `cells` cells from the `given` ones: missing texts are empty,
/// texts beyond the count are not read, and with `mailLinks` a text in angle brackets becomes a
/// mail link (`Quorvel::MakeMailLink`). A text that lies inside `document` is copied, since
/// growing the document may move it.
class RowTexts {
public:
    RowTexts(std::span<const std::string_view> given, std::size_t cells, bool mailLinks, std::string_view document);
    /// True when the texts of a row made outside any document are the first `cells` given ones
    /// as they are, as nearly every row's are; `RowTexts` is then not needed.
    static bool AreAsGiven(std::span<const std::string_view> given, std::size_t cells, bool mailLinks)
    {
        if (given.size() < cells)
            return false;
        if (mailLinks)
            for (std::size_t i = 0; i < cells; ++i)
                if (IsMailLinkText(given[i]))
                    return false;
        return true;
    }
    /// Whether `text` becomes a mail link when mail links are made.
    static bool IsMailLinkText(std::string_view text)
    {
        return text.size() >= 2 && text.front() == '<' && text.back() == '>';
    }
    [[nodiscard]] std::span<const std::string_view> Texts() const { return m_texts; }

private:
    // Made only for a row that needs them: most rows use their texts as given.
    std::optional<std::array<std::string_view, 8>> m_small;
    std::optional<std::vector<std::string_view>> m_large;
    std::vector<CString> m_owned;
    std::span<const std::string_view> m_texts;
};

/// Puts "\n<tr>\n", each cell as the template's part before its placeholder, the text, the part
/// after it and "\n", then "\n</tr>\n": what filling a fresh copy of the cell template for each
/// text gives, since it holds its placeholder once and inserted text is not scanned again.
/// The cell template is a template argument, so that every template piece has a size known to
/// the compiler and is copied without a call.
template <const page_templates::CellTemplate& cell, RowSink Sink>
void FillRow(Sink& sink, std::span<const std::string_view> texts)
{
    namespace tpl = page_templates;
    std::size_t textBytes = 0;
    for (const std::string_view text : texts)
        textBytes += text.size();
    char* out = sink.BeginRow(tpl::kRowOpening.size() + tpl::kRowClosing.size()
            + texts.size() * (cell.before.size() + cell.after.size() + tpl::kAfterCell.size()),
        textBytes);
    if (out != nullptr) {
        // The whole row at once, with the place kept in a local rather than in the sink, which
        // every copy would make the compiler read again.
        const auto copy = [&out](std::string_view piece) {
            std::memcpy(out, piece.data(), piece.size());
            out += piece.size();
        };
        copy(tpl::kRowOpening);
        for (const std::string_view text : texts) {
            copy(cell.before);
            out = Sink::PutTextAt(out, text);
            copy(cell.after);
            copy(tpl::kAfterCell);
        }
        copy(tpl::kRowClosing);
        sink.EndRow(out);
        return;
    }
    sink.PutTemplate(tpl::kRowOpening);
    for (const std::string_view text : texts) {
        sink.PutTemplate(cell.before);
        sink.PutText(text);
        sink.PutTemplate(cell.after);
        sink.PutTemplate(tpl::kAfterCell);
    }
    sink.PutTemplate(tpl::kRowClosing);
}

}  // namespace row_filler
