// PageNavigation: the names of a set of pages and the links between them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Where page `number` (counted from 1) of a set goes when the first page goes to `first`: the
/// first page is `first` itself, the others sit beside it with the number before the extension
/// ("report.html", "report-2.html", ...; "report", "report-2", ...).
[[nodiscard]] std::string PageFileName(std::string_view first, std::uint64_t number);

/// The relative link from one page of the set to page `number`: that page's file name alone,
/// percent-encoded, so that it needs no HTML escaping and cannot be read as a scheme.
[[nodiscard]] std::string PageLink(std::string_view first, std::uint64_t number);

/// The caption of page `number` of `count`: `caption` (HTML, already escaped as the mode wants),
/// then a smaller line "page K of N" with links to the previous and the next page where there is one.
[[nodiscard]] std::string PagedCaption(
    std::string_view caption, std::string_view first, std::uint64_t number, std::uint64_t count);

/// The same for a modern page: the links carry rel="prev" and rel="next".
[[nodiscard]] std::string ModernPagedCaption(
    std::string_view caption, std::string_view first, std::uint64_t number, std::uint64_t count);

/// The text of the footer link that leads from a page to page `number` of `count`.
[[nodiscard]] std::string NextPageLinkText(std::uint64_t number, std::uint64_t count);
