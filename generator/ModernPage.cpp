/*
 * Builds an HTML page whose head and footer are composed up front and whose rows are streamed as
 * they come. The constructor fills both strings, WriteHead sends the head and sets the column
 * count, rows follow through WriteRow or WritePlainRows, and WriteEnd closes everything. Rows go
 * into the table until kTableRows is reached, then into data blocks, and both row paths share the
 * row count, the open block's size and the column kinds. Those kinds and the needs of the blocks
 * are gathered on the way, so Facts can report them only after the last row.
 */
#include "ModernPage.h"

#include "DelimitedLines.h"
#include "ModernAssets.h"
#include "ModernTemplates.h"
#include "ModernText.h"
#include "PageTemplates.h"
#include "Sha256.h"

#include <algorithm>
#include <cstring>

namespace tpl = modern_templates;

namespace {

std::string HashSource(std::string_view content)
{
    // The single quotes belong to the policy's syntax: a hash source without them would not be
    // recognised.
    return "'sha256-" + sha256::Base64Digest(content) + "'";
}

// The given colours, for the light scheme; the dark scheme keeps its own.
std::string ColourRule(std::string_view background, std::string_view text)
{
    // A colour that IsCssColour rejects is left out, so the style sheet's own value stays in
    // force. With both rejected the result is empty and the sheet is used unchanged.
    std::string rule;
    if (modern_text::IsCssColour(background))
        rule.append("--quorvel-bg:").append(background).append(";");
    if (modern_text::IsCssColour(text))
        rule.append("--quorvel-fg:").append(text).append(";");
    if (rule.empty())
        return rule;
    // On one line, as the rest of the style sheet.
    return " @media (prefers-color-scheme: light) { :root { " + rule + " } }";
}

void Append(std::string& out, std::string_view text)
{
    modern_text::AppendText(out, text);
}

}  // namespace

// Copies all it needs of the texts into m_head and m_footer, so the views in `texts` need to live
// only as long as this call. The head stops after the caption, because the header row needs the
// titles that WriteHead receives.
ModernPage::ModernPage(const Texts& texts, const COleDateTime& moment)
{
    // The style must be complete before it is hashed: the policy admits only the exact bytes
    // between the style tags. Adding even a space there later would make the browser ignore the
    // whole sheet.
    m_style = std::string(modern_assets::kStyleSheet) + ColourRule(texts.bkColor, texts.textColor);
    std::string& head = m_head;
    head.append(tpl::kDocumentStart);
    head.append(tpl::kPolicyStart).append(HashSource(m_style));
    head.append(tpl::kPolicyScript).append(HashSource(modern_assets::kScript)).append(tpl::kPolicyEnd);
    if (!modern_text::IsBlank(texts.author)) {
        head.append(tpl::kAuthorStart);
        Append(head, texts.author);
        head.append(tpl::kAuthorEnd);
    }
    head.append(tpl::kTitleStart);
    Append(head, modern_text::IsBlank(texts.title) ? tpl::kUntitled : texts.title);
    head.append(tpl::kTitleEnd);
    head.append(tpl::kStyleStart).append(m_style).append(tpl::kStyleEnd);
    if (!texts.scrollText.empty()) {
        head.append(tpl::kBannerStart);
        Append(head, texts.scrollText);
        head.append(tpl::kBannerEnd);
    }
    head.append(tpl::kMainStart);
    // The caption holds the page's h1, so a heading is written only without one. The same flag
    // picks the frame, since kFrameNamed refers to the id that only the caption element carries.
    const bool captioned = !modern_text::IsBlank(texts.caption);
    if (!captioned) {
        head.append(tpl::kHeadingStart);
        Append(head, modern_text::IsBlank(texts.title) ? tpl::kUntitled : texts.title);
        head.append(tpl::kHeadingEnd);
    }
    head.append(captioned ? tpl::kFrameNamed : tpl::kFrameUnnamed).append(tpl::kTableStart);
    if (captioned) {
        head.append(tpl::kCaptionStart);
        Append(head, texts.caption);
        head.append(tpl::kCaptionEnd);
    }

    std::string& footer = m_footer;
    footer.append(tpl::kFooterStart);
    if (!texts.link.empty()) {
        // A blank link text falls back to the link itself, so even a link that IsSafeLink rejects
        // is shown, as plain text.
        const std::string_view shown = modern_text::IsBlank(texts.linkText) ? texts.link : texts.linkText;
        if (modern_text::IsSafeLink(texts.link)) {
            footer.append(tpl::kLinkStart);
            Append(footer, texts.link);
            footer.append(tpl::kLinkMiddle);
            Append(footer, shown);
            footer.append(tpl::kLinkEnd);
        } else {
            footer.append(tpl::kPlainLinkStart);
            Append(footer, shown);
            footer.append(tpl::kPlainLinkEnd);
        }
    }
    const CString time = moment.Format(page_templates::kTimeFormat);
    CString credit;
    credit.Format(page_templates::kCreditLineFormat, time);
    footer.append(tpl::kCreditStart).append(credit.View());
    footer.append(tpl::kCreditEnd);
}

// Has to come before any row: until it sets m_columns, WriteRow drops its rows and WritePlainRows
// takes nothing.
void ModernPage::WriteHead(StreamBuffer& out, std::span<const std::string_view> titles)
{
    out.PutTemplate(m_head);
    m_headWritten = true;
    m_columns = titles.size();
    m_kinds.assign(m_columns, {});
    // Every column starts as possibly numeric; Classify counts this down to zero.
    m_mayBeNumeric = m_columns;
    if (m_columns == 0)
        return;  // a table of no columns has no rows: only its caption
    out.PutTemplate(tpl::kHeadStart);
    for (const std::string_view title : titles) {
        out.PutTemplate(tpl::kHeadCellStart);
        WriteLong(out, title, false);
        out.PutTemplate(tpl::kHeadCellEnd);
    }
    out.PutTemplate(tpl::kHeadEnd);
}

// Updates the kinds from one row, which must have no more cells than there are columns. A column
// that gets a number, a blank and then a word has anyNumber set by the first, is left alone by the
// second and loses onlyNumbers at the third.
void ModernPage::Classify(std::span<const std::string_view> cells)
{
    // Once every column has a cell that is no number, as in most tables, no cell need be looked at.
    if (m_mayBeNumeric == 0)
        return;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        ColumnKind& kind = m_kinds[i];
        if (!kind.onlyNumbers)
            continue;
        if (modern_text::IsNumber(cells[i])) {
            kind.anyNumber = true;
        } else if (!modern_text::IsBlank(cells[i])) {
            kind.onlyNumbers = false;
            // Reached at most once per column, as a cleared onlyNumbers skips the column from then
            // on; so the count cannot wrap below zero.
            --m_mayBeNumeric;
        }
    }
}

void ModernPage::WriteRow(StreamBuffer& out, std::span<const std::string_view> cells)
{
    if (m_columns == 0)
        return;
    Classify(cells);
    // Counted before the comparison, so row 1,000 is still a table row and row 1,001 is the first
    // to go into a data block.
    ++m_rows;
    if (m_rows <= tpl::kTableRows)
        WriteTableRow(out, cells);
    else
        WriteDataRow(out, cells);
}

void ModernPage::WriteLong(StreamBuffer& out, std::string_view text, bool field)
{
    // In pieces of a bounded size; a piece never ends inside a character or a reference, which
    // would turn a split character into two U+FFFD or a reference into text.
    constexpr std::size_t kPiece = 64 * 1024;
    if (text.size() <= kPiece) {
        // Sized for the greatest growth beforehand, because the conversion writes through a bare
        // pointer.
        m_scratch.resize(data_block::kGrowth * text.size());
        char* const end = field ? data_block::PutField(m_scratch.data(), text, m_needs)
                                : modern_text::PutText(m_scratch.data(), text);
        out.PutTemplate({m_scratch.data(), static_cast<std::size_t>(end - m_scratch.data())});
        return;
    }
    while (!text.empty()) {
        // Steps back over UTF-8 continuation bytes. If a two-byte character lies at 65,535 and
        // 65,536, the cut moves from 65,536 to 65,535 and the whole character goes into the next
        // piece.
        std::size_t cut = std::min(text.size(), kPiece);
        while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut < text.size()) {
            // An "&" fewer than 16 bytes before the cut may begin a reference, so the piece ends
            // in front of it: with "&amp;" at 65,534 the cut moves there. One at position 0 is
            // left alone, as that cut would take nothing.
            const std::size_t reference = text.rfind('&', cut);
            if (reference != std::string_view::npos && cut - reference < 16 && reference > 0)
                cut = reference;
            // For a data block's field, a tag still open at the cut moves whole into the next
            // piece.
            const std::size_t tag = text.rfind('<', cut);
            if (field && tag != std::string_view::npos && tag > 0) {
                const std::size_t close = text.find('>', tag);
                if (close == std::string_view::npos || close >= cut)
                    cut = tag;
            }
        }
        // A text of nothing but continuation bytes also brings the cut to zero. Without a full
        // piece here the loop would never advance.
        if (cut == 0)
            cut = std::min(text.size(), kPiece);  // one reference or tag larger than a piece
        const std::string_view piece = text.substr(0, cut);
        m_scratch.resize(data_block::kGrowth * piece.size());
        char* const end = field ? data_block::PutField(m_scratch.data(), piece, m_needs)
                                : modern_text::PutText(m_scratch.data(), piece);
        out.PutTemplate({m_scratch.data(), static_cast<std::size_t>(end - m_scratch.data())});
        text.remove_prefix(cut);
    }
    if (m_scratch.capacity() > 4 * kPiece) {
        m_scratch.clear();
        m_scratch.shrink_to_fit();
    }
}

void ModernPage::WriteTableRow(StreamBuffer& out, std::span<const std::string_view> cells)
{
    std::size_t textBytes = 0;
    for (const std::string_view cell : cells)
        textBytes += cell.size();
    // Together with the grown text size this is an upper bound for the row, which the unchecked
    // copies below rely on. Five columns need 10 + 5 * 20 = 110 bytes of markup. New markup in the
    // row must be added here too.
    const std::size_t templateBytes
        = tpl::kRowStart.size() + tpl::kRowEnd.size() + cells.size() * (tpl::kCellStart.size() + tpl::kCellEnd.size());
    char* at = out.BeginRow(templateBytes + modern_text::kGrowth * textBytes, 0);
    const auto copy = [&at](std::string_view piece) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    };
    if (at != nullptr) {
        copy(tpl::kRowStart);
        for (const std::string_view cell : cells) {
            copy(tpl::kCellStart);
            at = modern_text::PutText(at, cell);
            copy(tpl::kCellEnd);
        }
        copy(tpl::kRowEnd);
        out.EndRow(at);
        return;
    }
    // Without room for the row in one go, the same markup is sent piece by piece, and WriteLong
    // splits the large cells.
    out.PutTemplate(tpl::kRowStart);
    for (const std::string_view cell : cells) {
        out.PutTemplate(tpl::kCellStart);
        WriteLong(out, cell, false);
        out.PutTemplate(tpl::kCellEnd);
    }
    out.PutTemplate(tpl::kRowEnd);
}

// Closes the table once, whichever of the first data row, WritePlainRows or WriteEnd comes first.
// Data blocks must stand after the table, and a table of no columns never opened a body to close.
void ModernPage::EndTableBody(StreamBuffer& out)
{
    if (m_bodyEnded)
        return;
    m_bodyEnded = true;
    if (m_columns != 0)
        out.PutTemplate(tpl::kBodyEnd);
    out.PutTemplate(tpl::kTableEnd);
}

void ModernPage::WriteDataRow(StreamBuffer& out, std::span<const std::string_view> cells)
{
    EndTableBody(out);
    // A row of n cells has n - 1 field ends and one row end, hence cells.size() extra bytes: "ab",
    // "c" and an empty cell make 3 + 3 = 6. The block is started before BeginRow, because it
    // writes markup of its own to the buffer.
    std::size_t textBytes = 0;
    for (const std::string_view cell : cells)
        textBytes += cell.size();
    // The row's size as nearly every row has it: its texts need no escape.
    StartBlockFor(out, cells.size() + textBytes);
    char* const start = out.BeginRow(cells.size() + data_block::kGrowth * textBytes, 0);
    if (start != nullptr) {
        char* at = start;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i != 0)
                *at++ = data_block::kFieldEnd;
            at = data_block::PutFieldInline(at, cells[i], m_needs);
        }
        *at++ = data_block::kRowEnd;
        out.EndRow(at);
        // The size as written, escapes included, which may exceed the estimate given to
        // StartBlockFor.
        m_blockBytes += static_cast<std::size_t>(at - start);
        return;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i != 0)
            out.PutTemplate({&data_block::kFieldEnd, 1});
        WriteLong(out, cells[i], true);
    }
    out.PutTemplate({&data_block::kRowEnd, 1});
    // WriteLong reports no size, so the row counts here with its unescaped size.
    m_blockBytes += cells.size() + textBytes;
}

// A block ends before a row would take it past its size; a larger row gets a block of its own.
void ModernPage::StartBlockFor(StreamBuffer& out, std::size_t rowBytes)
{
    // An empty open block accepts a row of any size; otherwise a row above the limit would leave
    // an empty block behind it. With 60,000 bytes in the block, a row of 5,536 still fits and one
    // of 5,537 starts a new block.
    if (m_inBlock && (m_blockBytes == 0 || m_blockBytes + rowBytes <= tpl::kBlockBytes))
        return;
    if (m_inBlock)
        out.PutTemplate(tpl::kBlockEnd);
    out.PutTemplate(tpl::kBlockStart);
    m_inBlock = true;
    m_blockBytes = 0;
}

std::size_t ModernPage::WritePlainRows(StreamBuffer& out, std::string_view lines, char delimiter)
{
    if (m_columns == 0 || m_rows < tpl::kTableRows)
        return 0;
    // Right even if no line can be copied: the table already has all its rows, so the next row
    // through WriteRow is a data row as well.
    EndTableBody(out);
    constexpr std::size_t kBlockMarkup = tpl::kBlockEnd.size() + tpl::kBlockStart.size();
    // The longest line looked at for a copy; a longer one goes as its cells.
    constexpr std::size_t kLongestCopy = 64 * 1024;
    // The room of the buffer below which a run of rows is not worth putting in before it is written.
    constexpr std::size_t kLeastRoom = 4096;
    std::size_t taken = 0;
    while (taken < lines.size()) {
        // As many rows as the open block has room for at once; the row that ends it, as the one
        // that starts the next, row by row below.
        if (m_inBlock && m_blockBytes != 0 && m_blockBytes < tpl::kBlockBytes) {
            // The run is never longer than what the block has left, so no size check is needed
            // after the copy. It may end in the middle of a line; only the bytes that PutPlainRows
            // reports are taken.
            std::size_t room = tpl::kBlockBytes - m_blockBytes;
            if (out.GetRoom() >= kLeastRoom)
                room = std::min(room, out.GetRoom());
            const std::string_view run = lines.substr(taken, room);
            char* const start = out.BeginRow(run.size(), 0);
            std::size_t rows = 0;
            const std::size_t bytes
                = start == nullptr ? 0 : data_block::PutPlainRows(start, run, delimiter, m_columns, rows);
            if (bytes != 0) {
                // Reads the cells from the source lines, not from the buffer, and stops as soon as
                // no column can be numeric any more.
                for (std::string_view put = run.substr(0, bytes); m_mayBeNumeric != 0 && !put.empty();) {
                    const std::size_t end = put.find(data_block::kRowEnd);
                    delimited_lines::Split(put.substr(0, end), delimiter, m_cells);
                    Classify(m_cells);
                    put.remove_prefix(end + 1);
                }
                out.EndRow(start + bytes);
                m_rows += rows;
                m_blockBytes += bytes;
                taken += bytes;
                continue;
            }
        }
        const std::string_view rest = lines.substr(taken, kLongestCopy);
        // Room for a block's end and start too, which the row is moved behind when it needs them.
        char* const start = out.BeginRow(rest.size() + kBlockMarkup, 0);
        if (start == nullptr)
            break;
        std::size_t rowBytes = 0;
        char* const end = data_block::PutPlainRow(start, rest, delimiter, m_columns, rowBytes);
        // This line is no plain copy. Nothing of it has been counted or ended with EndRow, so the
        // caller can pass the same row to WriteRow.
        if (end == nullptr)
            break;
        if (m_mayBeNumeric != 0) {
            delimited_lines::Split(rest.substr(0, rowBytes - 1), delimiter, m_cells);
            Classify(m_cells);
        }
        ++m_rows;
        // The same rule as in StartBlockFor, applied after the copy because the row's length is
        // known only then.
        if (m_inBlock && (m_blockBytes == 0 || m_blockBytes + rowBytes <= tpl::kBlockBytes)) {
            out.EndRow(end);
        } else {
            char* at = start;
            if (m_inBlock) {
                // The row already stands at `start`, so it is shifted to make way for the markup:
                // by 43 bytes for a block's end and start, or by 31 for a start alone. The ranges
                // can overlap, which memcpy does not allow.
                std::memmove(start + kBlockMarkup, start, rowBytes);
                std::memcpy(at, tpl::kBlockEnd.data(), tpl::kBlockEnd.size());
                at += tpl::kBlockEnd.size();
            } else {
                std::memmove(start + tpl::kBlockStart.size(), start, rowBytes);
            }
            std::memcpy(at, tpl::kBlockStart.data(), tpl::kBlockStart.size());
            at += tpl::kBlockStart.size();
            out.EndRow(at + rowBytes);
            m_inBlock = true;
            m_blockBytes = 0;
        }
        m_blockBytes += rowBytes;
        taken += rowBytes;
    }
    return taken;
}

// Gives, for 1,500 rows whose first of two columns is numeric,
// {"rows":1500,"tableRows":1000,"escapes":false,"links":false,"numeric":[1,0]}. A column of blanks
// alone counts as not numeric, since anyNumber was never set.
std::string ModernPage::Facts() const
{
    const std::uint64_t tableRows = std::min<std::uint64_t>(m_rows, tpl::kTableRows);
    std::string facts = "{\"rows\":" + std::to_string(m_rows) + ",\"tableRows\":" + std::to_string(tableRows);
    facts += ",\"escapes\":";
    facts += m_needs.escapes ? "true" : "false";
    facts += ",\"links\":";
    facts += m_needs.links ? "true" : "false";
    facts += ",\"numeric\":[";
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
        if (i != 0)
            facts += ',';
        facts += m_kinds[i].anyNumber && m_kinds[i].onlyNumbers ? '1' : '0';
    }
    facts += "]}";
    return facts;
}

void ModernPage::WriteEnd(StreamBuffer& out)
{
    if (!m_headWritten) {
        out.PutTemplate(m_head);
        m_headWritten = true;
    }
    EndTableBody(out);
    // A block is open only if some row went past the table, so the note about the remaining rows
    // appears just then.
    if (m_inBlock) {
        out.PutTemplate(tpl::kBlockEnd);
        const std::string shown = std::to_string(tpl::kTableRows);
        const std::string all = std::to_string(m_rows);
        out.PutTemplate(tpl::kNoScriptStart);
        out.PutTemplate(shown);
        out.PutTemplate(tpl::kNoScriptMiddle);
        out.PutTemplate(all);
        out.PutTemplate(tpl::kNoScriptEnd);
    }
    out.PutTemplate(tpl::kMainEnd);
    out.PutTemplate(m_footer);
    out.PutTemplate(tpl::kFactsStart);
    out.PutTemplate(Facts());
    out.PutTemplate(tpl::kBlockEnd);  // a template, as the data blocks
    // The script comes last, when the table, blocks and facts before it have been parsed. It goes
    // out byte for byte as it was hashed for the policy, with nothing added between the tags.
    out.PutTemplate(tpl::kScriptStart);
    out.PutTemplate(modern_assets::kScript);
    out.PutTemplate(tpl::kDocumentEnd);
}
