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

// The code points of `bytes` read in the single-byte `encoding`; empty when one is not of it.
std::u32string CodePoints(const char* encoding, std::string_view bytes)
{
    const iconv_t converter = iconv_open("UTF-32LE", encoding);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out(bytes.size() * 4, '\0');
    char* in = const_cast<char*>(bytes.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast): iconv's type
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const bool whole = iconv(converter, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!whole)
        return {};
    std::u32string points((out.size() - toLeft) / 4, U'\0');
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t b = 0; b < 4; ++b)
            points[i] |= static_cast<char32_t>(static_cast<unsigned char>(out[i * 4 + b])) << (8 * b);
    return points;
}

bool IsAsciiLower(char32_t c)
{
    return c >= U'a' && c <= U'z';
}

bool IsAsciiLetter(char32_t c)
{
    return IsAsciiLower(c) || (c >= U'A' && c <= U'Z');
}

// The small letters of Latin-1 and those windows-1252 and Mac Roman add; the capitals.
bool IsLowerLetter(char32_t c)
{
    return (c >= 0xDF && c <= 0xFF && c != 0xF7) || c == 0x153 || c == 0x161 || c == 0x17E || c == 0x192;
}

bool IsUpperLetter(char32_t c)
{
    return (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x152 || c == 0x160 || c == 0x178 || c == 0x17D;
}

// How much `bytes` read in `encoding` look like words: a small letter beside a small ASCII letter
// counts for it; a capital after a small letter, or a sign between two letters, against it.
int WordLikeness(const char* encoding, std::string_view bytes)
{
    const std::u32string points = CodePoints(encoding, bytes);
    if (points.empty())
        return -1000000;  // not even of that encoding
    int score = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (c < 0x80)
            continue;
        const char32_t before = i > 0 ? points[i - 1] : U' ';
        const char32_t after = i + 1 < points.size() ? points[i + 1] : U' ';
        if (IsLowerLetter(c))
            score += IsAsciiLower(before) || IsAsciiLower(after) ? 1 : 0;
        else if (IsUpperLetter(c))
            score -= IsAsciiLower(before) ? 1 : 0;
        else if (c != 0x2019)  // an apostrophe sits between letters
            score -= IsAsciiLetter(before) && IsAsciiLetter(after) ? 1 : 0;
    }
    return score;
}

// Mac Roman keeps its small accented letters where windows-1252 has signs and capitals
// (0x80 to 0x9F), which uchardet does not tell apart: the one whose letters read as words.
std::string WesternEncoding(std::string_view bytes)
{
    return WordLikeness("MACINTOSH", bytes) >= WordLikeness("WINDOWS-1252", bytes) + 2 ? "macintosh" : kFallback;
}

}  // namespace

std::string LikelyEncoding(std::string_view bytes)
{
    const auto beyondAscii = static_cast<std::size_t>(
        std::count_if(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }));
    if (beyondAscii < kEnoughToTell)
        return WesternEncoding(bytes);
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), &uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0)
        return WesternEncoding(bytes);
    uchardet_data_end(detector.get());
    std::string found = uchardet_get_charset(detector.get());
    std::transform(found.begin(), found.end(), found.begin(),
        [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    const bool western = found == "windows-1252" || found == "iso-8859-1" || found == "iso-8859-15";
    if (found.empty() || found == "ascii" || found == "utf-8" || western || !Converts(found, bytes))
        return WesternEncoding(bytes);
    return found;
}
