// Without a detector: the most common encoding of files that are not UTF-8.
#include "EncodingGuess.h"

std::string LikelyEncoding(std::string_view)
{
    return "windows-1252";
}
