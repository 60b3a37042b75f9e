// The parts of a page that both page writers fill the same way: the head, the banner, the footer.
#pragma once

#include "COleDateTime.h"
#include "CString.h"

#include <string_view>

namespace page_parts {

/// The texts that fill the head.
struct HeadTexts {
    std::string_view title;
    std::string_view author;
    std::string_view caption;
    std::string_view bkColor;
    std::string_view textColor;
    std::string_view marquee;  // the built banner, or empty
};

/// The banner block around `scrollText`, or an empty text when there is none.
[[nodiscard]] CString BuildBanner(std::string_view scrollText);

/// Fills every placeholder of `head` in the fixed order title, author, colours, caption, banner:
/// a later fill also fills what an earlier one put in, an earlier one never what a later one does.
void FillHead(CString& head, const HeadTexts& texts);

/// The footer: its link paragraph filled, or gone when `link` is empty, and the credit line with
/// the time of `moment`.
[[nodiscard]] CString BuildFooter(std::string_view link, std::string_view linkText, const COleDateTime& moment);

}  // namespace page_parts
