/*
 * Opens a built program as a data file and turns its resources back into plain structures. Bytes
 * is the base: it copies one resource out of the module, and Dialog, String and IconGroup decode
 * such a copy, so nothing they return points into the module. Dialog walks its copy with a cursor
 * that has to read the fields in exactly the stored order, while the other two work by offsets.
 * Data that is too short ends in zeros, fewer entries or no result, not in reads past the end.
 */
#include "ResourceReader.h"

#include <cstring>

std::string Utf8Of(std::wstring_view text)
{
    // WideCharToMultiByte fails on a length of 0, so empty text has to return before it.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The first call only measures. As the length is passed explicitly, no terminator is counted
    // or written.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

namespace {

// Reads a template's fields in order, as little-endian words and zero-terminated UTF-16 texts.
class TemplateCursor {
public:
    explicit TemplateCursor(const std::string& bytes)
        : m_bytes(bytes)
    { }

    // A read past the end gives zero but still advances, so each later read fails the same check
    // and gives zero too.
    template <class Number> Number Read()
    {
        Number value{};
        if (m_at + sizeof value <= m_bytes.size())
            std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    // A text or an ordinal (0xFFFF and a number); `ordinal` gets the number.
    std::string TextOrOrdinal(int* ordinal)
    {
        // The word is peeked at because it may be the first character of a text. For a text,
        // `ordinal` is left untouched, so callers set it to 0 beforehand.
        if (Peek() == 0xFFFF) {
            Read<std::uint16_t>();
            const int number = Read<std::uint16_t>();
            if (ordinal)
                *ordinal = number;
            return {};
        }
        return Text();
    }
    std::string Text()
    {
        std::wstring text;
        // An empty text is a single zero word, which is consumed here like any other terminator.
        while (m_at + 2 <= m_bytes.size()) {
            const auto c = static_cast<wchar_t>(Read<std::uint16_t>());
            if (c == 0)
                break;
            text += c;
        }
        return Utf8Of(text);
    }
    // Rounds up to a multiple of 4 counted from the template's start: 26 becomes 28, and 28 stays
    // 28.
    void AlignToDword() { m_at = (m_at + 3) & ~static_cast<std::size_t>(3); }

private:
    std::uint16_t Peek() const
    {
        std::uint16_t value = 0;
        if (m_at + 2 <= m_bytes.size())
            std::memcpy(&value, m_bytes.data() + m_at, 2);
        return value;
    }

    // Held by reference, so the bytes have to outlive the cursor.
    const std::string& m_bytes;
    std::size_t m_at = 0;
};

// Other ordinals stay recognisable by number: 0x83 gives "#131".
std::string PredefinedClass(int ordinal)
{
    switch (ordinal) {
    case 0x80:
        return "Button";
    case 0x81:
        return "Edit";
    case 0x82:
        return "Static";
    default:
        std::string name = "#";
        name += std::to_string(ordinal);
        return name;
    }
}

}  // namespace

// A failed load leaves a null module and no other sign. Check IsLoaded before reading, since the
// system's find functions take a null module for the running program itself.
ResourceReader::ResourceReader(const std::wstring& program)
    : m_module(LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
{ }

ResourceReader::~ResourceReader()
{
    if (m_module)
        FreeLibrary(m_module);
}

std::optional<std::string> ResourceReader::Bytes(LPCWSTR type, int id, LANGID language) const
{
    HRSRC found = FindResourceExW(m_module, type, MAKEINTRESOURCEW(id), language);
    HGLOBAL loaded = found ? LoadResource(m_module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return std::nullopt;
    // The locked memory belongs to the module, so it is copied and needs no unlocking.
    return std::string(static_cast<const char*>(data), SizeofResource(m_module, found));
}

std::vector<int> ResourceReader::Names(LPCWSTR type) const
{
    std::vector<int> names;
    EnumResourceNamesW(
        m_module, type,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL {
            // Resources named by text have no number and are left out.
            if (IS_INTRESOURCE(name))
                reinterpret_cast<std::vector<int>*>(list)->push_back(
                    static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));
    return names;
}

std::optional<ReadDialog> ResourceReader::Dialog(int id, LANGID language) const
{
    const std::optional<std::string> bytes = Bytes(MAKEINTRESOURCEW(5), id, language);  // RT_DIALOG
    if (!bytes)
        return std::nullopt;
    TemplateCursor in(*bytes);
    ReadDialog dialog;
    const auto version = in.Read<std::uint16_t>();
    const auto signature = in.Read<std::uint16_t>();
    // An extended template opens with the words 1 and 0xFFFF. A standard one has its 32-bit style
    // there, low word first, so 0x00C0 and 0x80C8 make 0x80C800C0.
    dialog.extended = version == 1 && signature == 0xFFFF;
    if (dialog.extended) {
        dialog.helpId = in.Read<DWORD>();
        dialog.exStyle = in.Read<DWORD>();
        dialog.style = in.Read<DWORD>();
    } else {
        dialog.style = static_cast<DWORD>(version) | static_cast<DWORD>(signature) << 16;
        dialog.exStyle = in.Read<DWORD>();
    }
    const int count = in.Read<std::uint16_t>();
    // Read as signed, so that a stored 0xFFFF comes out as -1.
    dialog.x = in.Read<std::int16_t>();
    dialog.y = in.Read<std::int16_t>();
    dialog.cx = in.Read<std::int16_t>();
    dialog.cy = in.Read<std::int16_t>();
    // These two are read only to move the cursor on to the caption.
    in.TextOrOrdinal(nullptr);  // menu
    in.TextOrOrdinal(nullptr);  // window class
    dialog.caption = in.Text();
    // The font fields exist only with this style bit; reading them without it would swallow the
    // start of the controls.
    if ((dialog.style & DS_SETFONT) != 0) {
        dialog.pointSize = in.Read<std::uint16_t>();
        if (dialog.extended) {
            dialog.fontWeight = in.Read<std::uint16_t>();
            dialog.italic = in.Read<std::uint8_t>();
            dialog.charset = in.Read<std::uint8_t>();
        }
        dialog.fontName = in.Text();
    }
    for (int index = 0; index < count; ++index) {
        // Controls start on a 4-byte boundary, whatever length the texts before them had.
        in.AlignToDword();
        ReadControl control;
        if (dialog.extended) {
            control.helpId = in.Read<DWORD>();
            control.exStyle = in.Read<DWORD>();
            control.style = in.Read<DWORD>();
        } else {
            control.style = in.Read<DWORD>();
            control.exStyle = in.Read<DWORD>();
        }
        control.x = in.Read<std::int16_t>();
        control.y = in.Read<std::int16_t>();
        control.cx = in.Read<std::int16_t>();
        control.cy = in.Read<std::int16_t>();
        // The 16-bit id is unsigned, so an id of -1 reads as 65535 from a standard template and as
        // -1 from an extended one.
        control.id = dialog.extended ? static_cast<int>(in.Read<std::int32_t>()) : in.Read<std::uint16_t>();
        int classOrdinal = 0;
        control.windowClass = in.TextOrOrdinal(&classOrdinal);
        // Still 0 when the class was stored by name, which is then kept.
        if (classOrdinal != 0)
            control.windowClass = PredefinedClass(classOrdinal);
        control.text = in.TextOrOrdinal(&control.textOrdinal);
        const int extra = in.Read<std::uint16_t>();
        for (int skipped = 0; skipped < extra; ++skipped)
            in.Read<std::uint8_t>();
        dialog.controls.push_back(control);
    }
    return dialog;
}

std::optional<std::string> ResourceReader::String(int id, LANGID language) const
{
    // Strings come in blocks of 16, block n holding the numbers 16 (n - 1) to 16 n - 1, each
    // a length and that many UTF-16 units.
    const std::optional<std::string> block = Bytes(MAKEINTRESOURCEW(6), id / 16 + 1, language);  // RT_STRING
    if (!block)
        return std::nullopt;
    std::size_t at = 0;
    for (int index = 0; index < 16 && at + 2 <= block->size(); ++index) {
        std::uint16_t length = 0;
        std::memcpy(&length, block->data() + at, 2);
        at += 2;
        // For id 100 the block is 7 and the index 4, so four entries are stepped over first.
        if (index == id % 16) {
            // A length of 0 marks an unused number in the block, so an empty string counts as
            // missing.
            if (length == 0 || at + length * 2u > block->size())
                return std::nullopt;
            std::wstring text(length, L'\0');
            std::memcpy(text.data(), block->data() + at, length * 2u);
            return Utf8Of(text);
        }
        at += length * 2u;
    }
    return std::nullopt;
}

std::optional<std::vector<ReadIconImage>> ResourceReader::IconGroup(int id, LANGID language) const
{
    const std::optional<std::string> group = Bytes(MAKEINTRESOURCEW(14), id, language);  // RT_GROUP_ICON
    if (!group || group->size() < 6)
        return std::nullopt;
    std::uint16_t count = 0;
    std::memcpy(&count, group->data() + 4, 2);
    std::vector<ReadIconImage> images;
    // The entries, 14 bytes each, follow a 6-byte header whose last word is their count. Both the
    // count and the size end the loop.
    for (std::size_t entry = 6; entry + 14 <= group->size() && images.size() < count; entry += 14) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(group->data() + entry);
        ReadIconImage image;
        // A side of 256 does not fit in the byte and is stored as 0.
        image.width = bytes[0] == 0 ? 256 : bytes[0];
        image.height = bytes[1] == 0 ? 256 : bytes[1];
        image.colours = bytes[2];
        image.bitsPerPixel = bytes[6] | bytes[7] << 8;
        // The number of the separate resource that holds the image itself.
        image.id = bytes[12] | bytes[13] << 8;
        images.push_back(image);
    }
    return images;
}
