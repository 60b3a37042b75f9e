// LinkScheme: what a browser takes the scheme of a link's URL to be.
#pragma once

#include <string>
#include <string_view>

/// The scheme of `url` in lower case ("https", "javascript"), as a browser reads it: blanks and
/// controls at either end are dropped and tabs and line breaks anywhere, then a letter and
/// letters, digits, "+", "-" or "." before a ":" are the scheme. Empty for a relative URL
/// ("page.html", "/x", "?q", "#top", "//host/x").
[[nodiscard]] std::string SchemeOf(std::string_view url);

/// True when a link to `url` may go into a page whose texts are plain text: a relative URL, or
/// one of http, https, mailto and ftp. A script (`javascript:`) or a document of its own
/// (`data:`) behind a link is markup, which plain text does not make.
[[nodiscard]] bool IsPlainTextLink(std::string_view url);
