// TextConverter on Windows, which has no iconv: the system's code pages through
// MultiByteToWideChar, and the UTF-16 and UTF-32 forms decoded here. The names are iconv's, so that
// --encoding means the same on every system.
#include "TextConverter.h"

#include <cctype>
#include <cstdint>
#include <string_view>

#include <windows.h>

namespace {

enum class Form { CodePage, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

struct Name {
    std::string_view folded;  // capitals, without "-" and "_"
    Form form;
    UINT codePage;
};

// Without a byte-order mark, UTF-16, UCS-2 and UTF-32 are little-endian and UCS-4 big-endian, as
// the GNU C library reads them; UTF-16 and UTF-32 take their order from a mark at the start, which
// is then no character.
constexpr Name kNames[] = {
    {"UTF16", Form::Utf16LE, 0},
    {"UTF16LE", Form::Utf16LE, 0},
    {"UTF16BE", Form::Utf16BE, 0},
    {"UCS2", Form::Utf16LE, 0},
    {"UCS2LE", Form::Utf16LE, 0},
    {"UCS2BE", Form::Utf16BE, 0},
    {"UTF32", Form::Utf32LE, 0},
    {"UTF32LE", Form::Utf32LE, 0},
    {"UTF32BE", Form::Utf32BE, 0},
    {"UCS4", Form::Utf32BE, 0},
    {"UCS4LE", Form::Utf32LE, 0},
    {"UCS4BE", Form::Utf32BE, 0},
    {"UTF8", Form::CodePage, CP_UTF8},
    {"ASCII", Form::CodePage, 20127},
    {"USASCII", Form::CodePage, 20127},
    {"ANSIX3.41968", Form::CodePage, 20127},
    {"WINDOWS874", Form::CodePage, 874},
    {"CP874", Form::CodePage, 874},
    {"WINDOWS1250", Form::CodePage, 1250},
    {"CP1250", Form::CodePage, 1250},
    {"WINDOWS1251", Form::CodePage, 1251},
    {"CP1251", Form::CodePage, 1251},
    {"WINDOWS1252", Form::CodePage, 1252},
    {"CP1252", Form::CodePage, 1252},
    {"MSANSI", Form::CodePage, 1252},
    {"WINDOWS1253", Form::CodePage, 1253},
    {"CP1253", Form::CodePage, 1253},
    {"WINDOWS1254", Form::CodePage, 1254},
    {"CP1254", Form::CodePage, 1254},
    {"WINDOWS1255", Form::CodePage, 1255},
    {"CP1255", Form::CodePage, 1255},
    {"WINDOWS1256", Form::CodePage, 1256},
    {"CP1256", Form::CodePage, 1256},
    {"WINDOWS1257", Form::CodePage, 1257},
    {"CP1257", Form::CodePage, 1257},
    {"WINDOWS1258", Form::CodePage, 1258},
    {"CP1258", Form::CodePage, 1258},
    {"ISO88591", Form::CodePage, 28591},
    {"LATIN1", Form::CodePage, 28591},
    {"L1", Form::CodePage, 28591},
    {"ISO88592", Form::CodePage, 28592},
    {"LATIN2", Form::CodePage, 28592},
    {"ISO88593", Form::CodePage, 28593},
    {"LATIN3", Form::CodePage, 28593},
    {"ISO88594", Form::CodePage, 28594},
    {"LATIN4", Form::CodePage, 28594},
    {"ISO88595", Form::CodePage, 28595},
    {"CYRILLIC", Form::CodePage, 28595},
    {"ISO88596", Form::CodePage, 28596},
    {"ARABIC", Form::CodePage, 28596},
    {"ISO88597", Form::CodePage, 28597},
    {"GREEK", Form::CodePage, 28597},
    {"ISO88598", Form::CodePage, 28598},
    {"HEBREW", Form::CodePage, 28598},
    {"ISO88599", Form::CodePage, 28599},
    {"LATIN5", Form::CodePage, 28599},
    {"ISO885913", Form::CodePage, 28603},
    {"LATIN7", Form::CodePage, 28603},
    {"ISO885915", Form::CodePage, 28605},
    {"LATIN9", Form::CodePage, 28605},
    {"KOI8R", Form::CodePage, 20866},
    {"KOI8U", Form::CodePage, 21866},
    {"CP437", Form::CodePage, 437},
    {"IBM437", Form::CodePage, 437},
    {"CP850", Form::CodePage, 850},
    {"IBM850", Form::CodePage, 850},
    {"CP852", Form::CodePage, 852},
    {"IBM852", Form::CodePage, 852},
    {"CP866", Form::CodePage, 866},
    {"IBM866", Form::CodePage, 866},
    {"MACINTOSH", Form::CodePage, 10000},
    {"MAC", Form::CodePage, 10000},
    {"SHIFTJIS", Form::CodePage, 932},
    {"SJIS", Form::CodePage, 932},
    {"CP932", Form::CodePage, 932},
    {"WINDOWS31J", Form::CodePage, 932},
    {"GBK", Form::CodePage, 936},
    {"CP936", Form::CodePage, 936},
    {"GB2312", Form::CodePage, 936},
    {"EUCCN", Form::CodePage, 936},
    {"EUCKR", Form::CodePage, 949},
    {"CP949", Form::CodePage, 949},
    {"UHC", Form::CodePage, 949},
    {"BIG5", Form::CodePage, 950},
    {"CP950", Form::CodePage, 950},
};

std::string Folded(const std::string& name)
{
    std::string folded;
    for (const char c : name)
        if (c != '-' && c != '_')
            folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

const Name* Find(const std::string& encoding)
{
    const std::string folded = Folded(encoding);
    for (const Name& name : kNames)
        if (name.folded == folded)
            return name.form != Form::CodePage || IsValidCodePage(name.codePage) != 0 ? &name : nullptr;
    return nullptr;
}

// `code` in UTF-8 at `out`; false when there is no room.
bool PutUtf8(std::uint32_t code, char*& out, std::size_t& outLeft)
{
    const std::size_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (outLeft < length)
        return false;
    static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (std::size_t i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (code & 0x3F));
        code >>= 6;
    }
    out[0] = static_cast<char>(length == 1 ? code : (kLead[length] | code));
    out += length;
    outLeft -= length;
    return true;
}

std::uint32_t Unit(const char* bytes, std::size_t size, bool bigEndian)
{
    std::uint32_t unit = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[bigEndian ? i : size - 1 - i]);
        unit = (unit << 8) | byte;
    }
    return unit;
}

}  // namespace

struct TextConverter::State {
    Form form;
    UINT codePage;
    bool doubleByte;   // the code page has lead bytes that a second byte completes
    bool markAllowed;  // a byte-order mark may still come and set the order
};

namespace {

// The bytes of the UTF-8 sequence that `lead` begins; 1 for a byte that begins none.
std::size_t Utf8Length(unsigned char lead)
{
    return lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
}

// True when Windows gave `code` for a byte that the code page leaves undefined, where iconv sees
// no character: the Windows ANSI pages pass such bytes through as C1 controls or private-use
// characters, and the ASCII page folds bytes above 0x7F into ASCII.
bool IsUndefined(UINT codePage, unsigned char byte, std::uint32_t code)
{
    if (byte < 0x80)
        return false;
    if (codePage == 20127)
        return true;
    const bool ansi = codePage == 874 || (codePage >= 1250 && codePage <= 1258);
    return (ansi && code >= 0x80 && code <= 0x9F) || (code >= 0xE000 && code <= 0xF8FF);
}

}  // namespace

TextConverter::TextConverter(const std::string& encoding)
{
    const Name* name = Find(encoding);
    if (name == nullptr)
        return;
    CPINFO info{};
    const bool doubleByte
        = name->form == Form::CodePage && GetCPInfo(name->codePage, &info) != 0 && info.MaxCharSize > 1;
    const bool markAllowed = name->folded == "UTF16" || name->folded == "UTF32";
    m_state = std::make_unique<State>(State{name->form, name->codePage, doubleByte, markAllowed});
}

TextConverter::~TextConverter() = default;

bool TextConverter::IsKnown(const std::string& encoding)
{
    return Find(encoding) != nullptr;
}

TextConverter::Stop TextConverter::Convert(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft)
{
    State& state = *m_state;
    if (state.form != Form::CodePage) {
        const bool wide = state.form == Form::Utf32LE || state.form == Form::Utf32BE;
        const std::size_t unit = wide ? 4 : 2;
        if (state.markAllowed && inLeft > 0) {
            if (inLeft < unit)
                return Stop::Incomplete;
            const std::uint32_t mark = Unit(in, unit, false);
            const bool little = mark == 0xFEFF;
            const bool big = wide ? mark == 0xFFFE0000u : mark == 0xFFFE;
            if (little || big) {
                state.form = wide ? (little ? Form::Utf32LE : Form::Utf32BE) : (little ? Form::Utf16LE : Form::Utf16BE);
                in += unit;
                inLeft -= unit;
            }
            state.markAllowed = false;
        }
        const bool bigEndian = state.form == Form::Utf16BE || state.form == Form::Utf32BE;
        while (inLeft > 0) {
            if (inLeft < unit)
                return Stop::Incomplete;
            std::uint32_t code = Unit(in, unit, bigEndian);
            std::size_t used = unit;
            if (!wide && code >= 0xD800 && code <= 0xDBFF) {
                if (inLeft < 4)
                    return Stop::Incomplete;
                const std::uint32_t low = Unit(in + 2, 2, bigEndian);
                if (low < 0xDC00 || low > 0xDFFF)
                    return Stop::Invalid;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                used = 4;
            } else if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
                return Stop::Invalid;
            }
            if (!PutUtf8(code, out, outLeft))
                return Stop::OutputFull;
            in += used;
            inLeft -= used;
        }
        return Stop::Done;
    }
    // One character at a time: each is one byte, or a lead byte and the one after it.
    while (inLeft > 0) {
        const auto lead = static_cast<BYTE>(*in);
        std::size_t length = 1;
        if (state.codePage == CP_UTF8)
            length = Utf8Length(lead);
        else if (state.doubleByte && IsDBCSLeadByteEx(state.codePage, lead) != 0)
            length = 2;
        if (inLeft < length)
            return Stop::Incomplete;
        wchar_t wide[2];
        const int units
            = MultiByteToWideChar(state.codePage, MB_ERR_INVALID_CHARS, in, static_cast<int>(length), wide, 2);
        if (units <= 0)
            return Stop::Invalid;
        std::uint32_t code = wide[0];
        if (units == 2 && code >= 0xD800 && code <= 0xDBFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(wide[1]) - 0xDC00);
        if (length == 1 && IsUndefined(state.codePage, lead, code))
            return Stop::Invalid;
        if (!PutUtf8(code, out, outLeft))
            return Stop::OutputFull;
        in += length;
        inLeft -= length;
    }
    return Stop::Done;
}

void TextConverter::Finish(char*& /*out*/, std::size_t& /*outLeft*/)
{
    // None of the encodings above carries a state from one character to the next.
}
