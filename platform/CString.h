// CString: a counted 8-bit text string that frees itself.
#pragma once

#include "FormatString.h"
#include "QuorvelExport.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

/// A counted string of 8-bit characters, always followed by a zero byte in memory.
///
/// Indexes and counts are signed, so that out-of-range arguments have a defined meaning:
/// `Mid`, `Left` and `Right` clamp them to the text, and `Find` returns -1 for "not found".
/// Growth reallocates in place where the allocator can, so a long text that is built by
/// appending is not copied again and again. Allocation failure throws `std::bad_alloc`.
class QUORVEL_API CString {
public:
    /// The type of indexes and counts.
    using Index = std::ptrdiff_t;

    /// An empty text.
    CString() noexcept = default;
    /// A copy of a zero-terminated text; a null pointer gives an empty text.
    CString(const char* text);  // NOLINT(google-explicit-constructor): texts convert freely
    /// A copy of `text`, which may hold zero bytes.
    CString(std::string_view text);  // NOLINT(google-explicit-constructor)
    /// A copy of `text`.
    CString(const std::string& text);  // NOLINT(google-explicit-constructor)
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    /// Replaces the whole text; `text` may be a view into this string.
    CString& operator=(std::string_view text);
    CString& operator=(const char* text) { return *this = CString(text); }
    ~CString();

    /// The number of characters.
    [[nodiscard]] Index GetLength() const noexcept { return static_cast<Index>(m_nLength); }
    /// True when the text has no characters.
    [[nodiscard]] bool IsEmpty() const noexcept { return m_nLength == 0; }
    /// The text, zero-terminated; valid until the string next changes.
    [[nodiscard]] const char* GetString() const noexcept { return m_pData; }
    /// The text as a view; valid until the string next changes.
    [[nodiscard]] std::string_view View() const noexcept { return {m_pData, m_nLength}; }
    operator std::string_view() const noexcept { return View(); }  // NOLINT
    /// The character at `index`, which must lie inside the text.
    [[nodiscard]] char GetAt(Index index) const noexcept { return m_pData[index]; }

    /// Index of the first occurrence of `text` at or after `start`, or -1.
    /// An empty `text` is found at `start` when `start` lies within the text or at its end.
    [[nodiscard]] Index Find(std::string_view text, Index start = 0) const noexcept;
    /// Index of the first `character` at or after `start`, or -1.
    [[nodiscard]] Index Find(char character, Index start = 0) const noexcept;

    /// `count` characters from `first`; both are clamped to the text, so a negative `first`
    /// counts as 0, a negative `count` gives an empty text, and a count past the end stops there.
    [[nodiscard]] CString Mid(Index first, Index count) const;
    /// The characters from `first` to the end, `first` clamped as in the other `Mid`.
    [[nodiscard]] CString Mid(Index first) const;
    /// The first `count` characters; 0 or less gives an empty text, past the length the whole.
    [[nodiscard]] CString Left(Index count) const;
    /// The last `count` characters; 0 or less gives an empty text, past the length the whole.
    [[nodiscard]] CString Right(Index count) const;

    /// Replaces every non-overlapping occurrence of `oldText`, scanning from the left; the inserted
    /// text is not scanned again. An empty `newText` deletes the occurrences, an empty `oldText`
    /// changes nothing. Returns the number of replacements.
    Index Replace(std::string_view oldText, std::string_view newText);
    /// Deletes every `character`; returns how many were deleted.
    Index Remove(char character) noexcept;

    /// Replaces the text by `format` filled with `args` under printf rules.
    ///
    /// The format must be a constant; every directive is checked against its argument when the
    /// program is compiled, so a mismatch does not build. "%s" takes any text (a `CString`
    /// included), "%d", "%i", "%u", "%o", "%x", "%X" any integer, "%c" a character or integer,
    /// "%f", "%e", "%g", "%a" (and upper-case forms) a floating-point number, "%%" gives "%".
    /// Flags, width and precision are as printf has them, given as digits; length modifiers are
    /// accepted and unnecessary, since an argument's own type decides.
    template <class... Args> void Format(FormatString<std::type_identity_t<Args>...> format, const Args&... args)
    {
        const format_detail::Argument packed[] = {format_detail::Argument(args)..., {}};
        FormatPacked(format.Text(), packed);
    }

    /// Appends `text`, which may be a view into this string.
    CString& Append(std::string_view text);
    CString& operator+=(std::string_view text) { return Append(text); }
    CString& operator+=(const char* text) { return Append(CString(text)); }
    CString& operator+=(char character) { return Append({&character, 1}); }
    /// Makes room for at least `length` characters without changing the text.
    void Preallocate(Index length);
    /// Sets the length to `newLength` and returns the characters to fill in: the text up to the
    /// old length is kept, what lies beyond it is undefined until written. A zero byte follows.
    /// The pointer is valid until the string next changes.
    [[nodiscard]] char* GetBufferSetLength(Index newLength);
    /// Makes the text empty and releases its memory.
    void Empty() noexcept;
    /// Replaces the text by the program's string resource `id`: 1, or 0 and an empty text when
    /// there is none. Defined by the Qt platform layer (Quorvel::PlatformQt), which holds the resources.
    int LoadString(unsigned id);

    friend CString operator+(CString left, std::string_view right) { return std::move(left.Append(right)); }
    friend QUORVEL_API CString operator+(std::string_view left, const CString& right);
    friend bool operator==(const CString& left, const CString& right) noexcept { return left.View() == right.View(); }
    friend bool operator==(const CString& left, std::string_view right) noexcept { return left.View() == right; }
    friend bool operator==(const CString& left, const char* right) noexcept
    {
        return left.View() == std::string_view(right ? right : "");
    }

private:
    void FormatPacked(std::string_view format, const format_detail::Argument* args);
    void Reserve(std::size_t capacity);
    void AssignRange(const char* text, std::size_t length);

    static char s_empty[1];
    char* m_pData = s_empty;
    std::size_t m_nLength = 0;
    std::size_t m_nCapacity = 0;  // 0: m_pData is the shared empty buffer
};
