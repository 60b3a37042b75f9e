// PageStyle: which of the two pages a writer makes of the same texts and rows.
#pragma once

/// The make of a page.
///
/// `Classic` is the page as it has always been: HTML 4.01 Transitional in ISO-8859-1, from the
/// built-in templates, byte for byte. It is the default.
///
/// `Modern` is an HTML5 page in UTF-8 from the same eight texts and the same rows: a real table
/// (caption, header cells, body) that reads well on any screen, in a dark scheme and on paper,
/// sortable and searchable by a small script in the page, and a banner that scrolls gently and
/// can be paused. A large table (more than `kModernTableRows` data rows) keeps its first rows as
/// table rows and the rest as one compact data block that the script shows a window of at a time.
enum class PageStyle { Classic, Modern };
