// TextConverter over the C library's iconv.
#include "TextConverter.h"

#include <cerrno>

#include <iconv.h>

struct TextConverter::State {
    iconv_t converter;
};

TextConverter::TextConverter(const std::string& encoding)
{
    // `iconv_open` reports failure as -1, not null; `m_state` then stays null, which `IsOpen`
    // tests.
    const iconv_t converter = iconv_open("UTF-8", encoding.c_str());
    if (converter != reinterpret_cast<iconv_t>(-1))
        m_state = std::make_unique<State>(State{converter});
}

TextConverter::~TextConverter()
{
    if (m_state)
        iconv_close(m_state->converter);
}

bool TextConverter::IsKnown(const std::string& encoding)
{
    // Opens a converter to find out and closes it again. The empty name is refused first, since
    // iconv may take it for the locale's encoding.
    return !encoding.empty() && TextConverter(encoding).IsOpen();
}

TextConverter::Stop TextConverter::Convert(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft)
{
    char* from = const_cast<char*>(in);  // NOLINT(cppcoreguidelines-pro-type-const-cast): iconv's type
    // iconv moves the pointers and counts even when it stops early, so `in` is updated before the
    // result is looked at.
    const std::size_t result = iconv(m_state->converter, &from, &inLeft, &out, &outLeft);
    in = from;
    if (result != static_cast<std::size_t>(-1))
        return Stop::Done;
    if (errno == E2BIG)
        return Stop::OutputFull;
    return errno == EINVAL ? Stop::Incomplete : Stop::Invalid;
}

void TextConverter::Finish(char*& out, std::size_t& outLeft)
{
    // Null input asks iconv for the closing shift sequence and resets its state.
    iconv(m_state->converter, nullptr, nullptr, &out, &outLeft);
}
