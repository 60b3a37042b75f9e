#include "RowFiller.h"

#include "Quorvel.h"

namespace row_filler {
namespace {

bool Inside(std::string_view text, std::string_view document)
{
    return !text.empty() && !document.empty() && text.data() >= document.data()
        && text.data() <= document.data() + document.size();
}

}  // namespace

RowTexts::RowTexts(
    std::span<const std::string_view> given, std::size_t cells, bool mailLinks, std::string_view document)
{
    m_texts = cells <= std::size(m_small) ? std::span<std::string_view>(m_small, cells)
                                          : std::span<std::string_view>(m_large.emplace(cells));
    for (std::size_t i = 0; i < cells; ++i) {
        const std::string_view text = i < given.size() ? given[i] : std::string_view();
        const bool link = mailLinks && text.size() >= 2 && text.front() == '<' && text.back() == '>';
        if (link || Inside(text, document)) {
            CString& own = m_owned.emplace_back(text);
            if (link)
                Quorvel::MakeMailLink(own);
            m_texts[i] = own.View();  // a moved CString keeps its characters where they are
        } else {
            m_texts[i] = text;
        }
    }
}

}  // namespace row_filler
