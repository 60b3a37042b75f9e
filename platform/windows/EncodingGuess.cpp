// LikelyEncoding on Windows, which this build gives no uchardet: the encoding that input which is
// not UTF-8 is in most often is named, as it is elsewhere when the sample cannot tell.
#include "EncodingGuess.h"

std::string LikelyEncoding(std::string_view /*bytes*/)
{
    return "windows-1252";
}
