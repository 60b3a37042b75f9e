#include "EncodingGuess.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <string>

#include <iconv.h>
#include <uchardet/uchardet.h>

namespace {

constexpr const char* kFallback = "windows-1252";
// Below this many bytes beyond ASCII, a guess is no better than the most common encoding.
constexpr std::size_t kEnoughToTell = 16;

// True when iconv converts `bytes` from `encoding` without fault (a character cut off at the
// end of the sample is no fault).
bool Converts(const std::string& encoding, std::string_view bytes)
{
    const iconv_t converter = iconv_open("UTF-8", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string out(4096, '\0');
    char* in = const_cast<char*>(bytes.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast): iconv's type
    std::size_t inLeft = bytes.size();
    bool good = true;
    while (inLeft > 0) {
        char* to = out.data();
        std::size_t toLeft = out.size();
        if (iconv(converter, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno != E2BIG) {
            good = errno == EINVAL;
            break;
        }
    }
    iconv_close(converter);
    return good;
}

}  // namespace

std::string LikelyEncoding(std::string_view bytes)
{
    const auto beyondAscii = static_cast<std::size_t>(
        std::count_if(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }));
    if (beyondAscii < kEnoughToTell)
        return kFallback;
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), &uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0)
        return kFallback;
    uchardet_data_end(detector.get());
    std::string found = uchardet_get_charset(detector.get());
    std::transform(found.begin(), found.end(), found.begin(),
        [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (found.empty() || found == "ascii" || found == "utf-8" || found == "iso-8859-1" || !Converts(found, bytes))
        return kFallback;
    return found;
}
