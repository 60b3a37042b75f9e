#include "LinkScheme.h"

#include <array>

namespace {

bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeCharacter(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

constexpr std::array<std::string_view, 4> kPlainTextSchemes = {"http", "https", "mailto", "ftp"};

}  // namespace

std::string SchemeOf(std::string_view url)
{
    while (!url.empty() && IsBlankOrControl(url.front()))
        url.remove_prefix(1);
    std::string scheme;
    for (const char c : url) {
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == ':')
            return scheme;
        if (scheme.empty() ? !IsAsciiLetter(c) : !IsSchemeCharacter(c))
            return {};
        scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return {};
}

bool IsPlainTextLink(std::string_view url)
{
    const std::string scheme = SchemeOf(url);
    if (scheme.empty())
        return true;
    for (const std::string_view allowed : kPlainTextSchemes)
        if (scheme == allowed)
            return true;
    return false;
}
