/*
 * Settles a row's cell texts before the row is written: when all can stand as given, the result is
 * a view of the caller's array, otherwise a new list in which only links and texts lying in the
 * document are copied.
 */
#include "RowFiller.h"

#include "Quorvel.h"

namespace row_filler {
namespace {

bool Inside(std::string_view text, std::string_view document)
{
    // Only the start of the text is tested, and a start exactly at the document's end counts too,
    // at the cost of a copy.
    return !text.empty() && !document.empty() && text.data() >= document.data()
        && text.data() <= document.data() + document.size();
}

}  // namespace

RowTexts::RowTexts(
    std::span<const std::string_view> given, std::size_t cells, bool mailLinks, std::string_view document)
{
    const auto isLink = [mailLinks](std::string_view text) { return mailLinks && IsMailLinkText(text); };
    // Most rows hold as many texts as cells and none to convert: they are used as given.
    if (given.size() >= cells) {
        bool asGiven = true;
        for (std::size_t i = 0; i < cells && asGiven; ++i)
            asGiven = !isLink(given[i]) && !Inside(given[i], document);
        if (asGiven) {
            // This views the caller's array, which must therefore outlive this object.
            m_texts = given.first(cells);
            return;
        }
    }
    // Up to 8 cells use the array inside the object; 9 or more take the vector.
    const std::span<std::string_view> texts = cells <= std::tuple_size_v<decltype(m_small)::value_type>
        ? std::span<std::string_view>(m_small.emplace()).first(cells)
        : std::span<std::string_view>(m_large.emplace(cells));
    for (std::size_t i = 0; i < cells; ++i) {
        const std::string_view text = i < given.size() ? given[i] : std::string_view();
        const bool link = isLink(text);
        if (link || Inside(text, document)) {
            CString& own = m_owned.emplace_back(text);
            if (link)
                Quorvel::MakeMailLink(own);
            texts[i] = own.View();  // a moved CString keeps its characters where they are
        } else {
            texts[i] = text;
        }
    }
    m_texts = texts;
}

}  // namespace row_filler
