// The fixed markup of the modern page, around its texts, style sheet and script.
#pragma once

#include <cstddef>
#include <string_view>

namespace modern_templates {

/// Up to this many data rows, every row is a table row; the rows after them go into the data
/// block, which the page's script shows a window of. They are what a reader without script sees.
/// Measured in headless chromium on a loaded machine: a page of 1,000 table rows of five columns
/// is ready in about 0.5 s, one of 5,000 in 1.1 to 1.6 s, and its data block costs far less.
inline constexpr std::size_t kTableRows = 1000;

/// A data block ends and the next begins before a row would take it past this many bytes (a row
/// larger than this has a block of its own). A browser builds the text of a larger element in
/// steps that leave copies for its garbage collector (measured in chromium: 8 MiB blocks cost the
/// tab 1.8 times their size until it collects, blocks of 64 KiB 1.1 times), and the script keeps
/// each block's text as the browser holds it.
inline constexpr std::size_t kBlockBytes = 64 * 1024;

inline constexpr std::string_view kDocumentStart
    = "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n";
// Followed by the style's and the script's hash sources.
inline constexpr std::string_view kPolicyStart
    = "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; base-uri 'none'; "
      "form-action 'none'; img-src data:; style-src ";
inline constexpr std::string_view kPolicyScript = "; script-src ";
inline constexpr std::string_view kPolicyEnd = "\">\n";
inline constexpr std::string_view kAuthorStart = "<meta name=\"author\" content=\"";
inline constexpr std::string_view kAuthorEnd = "\">\n";
inline constexpr std::string_view kTitleStart = "<title>";
/// The title of a page given none: an HTML page must have one.
inline constexpr std::string_view kUntitled = "Table";
inline constexpr std::string_view kTitleEnd = "</title>\n";
inline constexpr std::string_view kStyleStart = "<style>";
inline constexpr std::string_view kStyleEnd = "</style>\n</head>\n<body>\n";

inline constexpr std::string_view kBannerStart
    = "<header class=\"quorvel-banner\">\n"
      "<div class=\"quorvel-banner-track\"><p class=\"quorvel-banner-text\" dir=\"auto\">";
inline constexpr std::string_view kBannerEnd
    = "</p></div>\n"
      "<button type=\"button\" class=\"quorvel-banner-pause\" aria-pressed=\"false\" hidden>Pause scrolling</button>\n"
      "</header>\n";

inline constexpr std::string_view kMainStart
    = "<main>\n"
      "<div class=\"quorvel-tools\" hidden>\n"
      "<label for=\"quorvel-search\">Search</label>\n"
      "<input type=\"search\" id=\"quorvel-search\" autocomplete=\"off\" spellcheck=\"false\">\n"
      "<p id=\"quorvel-status\" role=\"status\" aria-live=\"polite\"></p>\n"
      "</div>\n";
inline constexpr std::string_view kFrameNamed
    = "<div class=\"quorvel-frame\" tabindex=\"0\" role=\"region\" aria-labelledby=\"quorvel-caption\">\n";
inline constexpr std::string_view kFrameUnnamed
    = "<div class=\"quorvel-frame\" tabindex=\"0\" role=\"region\" aria-label=\"Table\">\n";
inline constexpr std::string_view kTableStart = "<table id=\"quorvel-table\">\n";
// The caption is the page's heading; a page without one has its title as the heading.
inline constexpr std::string_view kCaptionStart = "<caption id=\"quorvel-caption\"><h1>";
inline constexpr std::string_view kCaptionEnd = "</h1></caption>\n";
inline constexpr std::string_view kHeadingStart = "<h1 class=\"quorvel-heading\">";
inline constexpr std::string_view kHeadingEnd = "</h1>\n";
inline constexpr std::string_view kHeadStart = "<thead>\n<tr>";
inline constexpr std::string_view kHeadCellStart = "<th scope=\"col\" dir=\"auto\">";
inline constexpr std::string_view kHeadCellEnd = "</th>";
inline constexpr std::string_view kHeadEnd = "</tr>\n</thead>\n<tbody>\n";
inline constexpr std::string_view kRowStart = "<tr>";
inline constexpr std::string_view kCellStart = "<td dir=\"auto\">";
inline constexpr std::string_view kCellEnd = "</td>";
inline constexpr std::string_view kRowEnd = "</tr>\n";
inline constexpr std::string_view kBodyEnd = "</tbody>\n";
inline constexpr std::string_view kTableEnd = "</table>\n</div>\n";

// Inert: a template's text is neither shown nor run, and the block holds no "<" or "&".
inline constexpr std::string_view kBlockStart = "<template class=\"quorvel-rows\">";
inline constexpr std::string_view kBlockEnd = "</template>\n";
// Around the count of rows the table holds and of all rows, for a reader without script.
inline constexpr std::string_view kNoScriptStart = "<noscript><p class=\"quorvel-note\">The table shows its first ";
inline constexpr std::string_view kNoScriptMiddle = " of ";
inline constexpr std::string_view kNoScriptEnd
    = " rows. To see, search and sort all of them, open the page with JavaScript allowed.</p></noscript>\n";
inline constexpr std::string_view kMainEnd = "</main>\n";

inline constexpr std::string_view kFooterStart = "<footer class=\"quorvel-footer\">\n";
inline constexpr std::string_view kLinkStart = "<p><a href=\"";
inline constexpr std::string_view kLinkMiddle = "\">";
inline constexpr std::string_view kLinkEnd = "</a></p>\n";
inline constexpr std::string_view kPlainLinkStart = "<p>";
inline constexpr std::string_view kPlainLinkEnd = "</p>\n";
inline constexpr std::string_view kCreditStart = "<p class=\"quorvel-credit\">";
inline constexpr std::string_view kCreditEnd = "</p>\n</footer>\n";
inline constexpr std::string_view kFactsStart = "<template id=\"quorvel-facts\">";
inline constexpr std::string_view kScriptStart = "<script>";
inline constexpr std::string_view kDocumentEnd = "</script>\n</body>\n</html>\n";

}  // namespace modern_templates
