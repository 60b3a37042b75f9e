// EncodingGuess: the encoding that bytes which are not UTF-8 are most likely in.
#pragma once

#include <string>
#include <string_view>

/// The encoding that `bytes` (a sample of an input that is not valid UTF-8) are most likely in,
/// as uchardet tells it, in small letters ("euc-jp", "windows-1251"). "windows-1252", the most
/// common, when the sample has too few bytes beyond ASCII to tell, when uchardet names none that
/// iconv converts the sample from without fault, and for ISO-8859-1, whose C1 controls a file
/// means as windows-1252's letters far more often than not.
[[nodiscard]] std::string LikelyEncoding(std::string_view bytes);
