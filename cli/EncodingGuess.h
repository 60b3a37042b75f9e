// EncodingGuess: the encoding that bytes which are not UTF-8 are most likely in.
#pragma once

#include <string>
#include <string_view>

/// The encoding that `bytes` (a sample of an input that is not valid UTF-8) are most likely in,
/// as uchardet tells it, in small letters ("euc-jp", "windows-1251"). Where it tells none (too
/// few bytes beyond ASCII, or none that iconv converts the sample from without fault) or a
/// Western one, "windows-1252", the most common (and the better reading of ISO-8859-1, whose C1
/// controls a file means as windows-1252's letters), or "macintosh" (Mac Roman) when the sample's
/// accented letters read as words only in that.
[[nodiscard]] std::string LikelyEncoding(std::string_view bytes);
