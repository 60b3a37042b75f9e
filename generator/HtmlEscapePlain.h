// HtmlEscapePlain: the escaping of HtmlEscape.h one character at a time, as plainly as it can be
// written: what the tests and the fuzz targets hold the run-based escaping to.
#pragma once

#include <string>
#include <string_view>

namespace html_escape_plain {

/// `AppendHtmlText`, a character at a time.
void AppendText(std::string& out, std::string_view text);
/// `AppendHtmlAttribute`, a character at a time.
void AppendAttribute(std::string& out, std::string_view text);
/// `IsHtmlTextAsIs`, a character at a time.
[[nodiscard]] bool IsTextAsIs(std::string_view text) noexcept;

}  // namespace html_escape_plain
