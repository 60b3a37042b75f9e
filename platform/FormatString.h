// FormatString: a printf format that is checked against its arguments at compile time.
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>

class CString;

namespace format_detail {

/// What a directive takes, or what an argument is.
enum class Kind { None, Integer, Character, Floating, Text };

template <class T> consteval Kind KindOf()
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        // NOLINTNEXTLINE(bugprone-branch-clone): refused for a reason of its own, unlike the types at the end
        return Kind::None;  // a truth value printed as a number is nearly always a mistake
    else if constexpr (std::is_same_v<U, char>)
        return Kind::Character;
    else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>)
        return Kind::Integer;
    else if constexpr (std::is_floating_point_v<U>)
        return Kind::Floating;
    else if constexpr (std::is_convertible_v<const U&, std::string_view> || std::is_same_v<U, CString>)
        return Kind::Text;
    else
        return Kind::None;
}

/// One parsed directive: the text from "%" through the conversion character.
struct Directive {
    bool leftAlign = false;
    int width = -1;      // -1: none
    int precision = -1;  // -1: none
    char conversion = 0;
    std::string_view flags;  // the flag characters as written
};

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Parses the directive whose "%" stands at `format[at]`; returns the index after it,
/// or 0 when the directive is malformed.
constexpr std::size_t ParseDirective(std::string_view format, std::size_t at, Directive& out)
{
    std::size_t i = at + 1;
    const std::size_t flagsBegin = i;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
        if (format[i] == '-')
            out.leftAlign = true;
        ++i;
    }
    out.flags = format.substr(flagsBegin, i - flagsBegin);
    auto readNumber = [&](int& value) {
        value = 0;
        std::size_t digits = 0;
        while (i < format.size() && IsDigit(format[i])) {
            if (++digits > 4)
                return false;  // a width of 10000 or more is a typo, not a layout
            value = value * 10 + (format[i] - '0');
            ++i;
        }
        return true;
    };
    if (i < format.size() && IsDigit(format[i]) && !readNumber(out.width))
        return 0;
    if (i < format.size() && format[i] == '.') {
        ++i;
        if (!readNumber(out.precision))
            return 0;
    }
    while (i < format.size() && std::string_view("hlLqjzt").find(format[i]) != std::string_view::npos)
        ++i;
    if (i >= format.size())
        return 0;
    out.conversion = format[i];
    return i + 1;
}

constexpr Kind KindOfConversion(char conversion)
{
    switch (conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        return Kind::Integer;
    case 'c':
        return Kind::Character;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return Kind::Floating;
    case 's':
        return Kind::Text;
    default:
        return Kind::None;  // "%n", "%p" and unknown letters are refused
    }
}

constexpr bool Accepts(Kind directive, Kind argument)
{
    if (directive == argument)
        return true;
    // A char is an integer too, and "%c" takes an int as printf does.
    return (directive == Kind::Integer && argument == Kind::Character)
        || (directive == Kind::Character && argument == Kind::Integer);
}

/// Checks `format` against argument kinds; returns nullptr when they agree, else what is wrong.
constexpr const char* CheckFormat(std::string_view format, const Kind* kinds, std::size_t count)
{
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        Directive directive;
        const std::size_t end = ParseDirective(format, i, directive);
        if (end == 0)
            return "malformed directive";
        const Kind wanted = KindOfConversion(directive.conversion);
        if (wanted == Kind::None)
            return "unsupported conversion";
        if (next == count)
            return "more directives than arguments";
        if (!Accepts(wanted, kinds[next]))
            return "directive does not match its argument";
        ++next;
        i = end - 1;
    }
    return next == count ? nullptr : "more arguments than directives";
}

template <class... Args> constexpr const char* Check(std::string_view format)
{
    constexpr Kind kinds[] = {KindOf<Args>()..., Kind::None};
    return CheckFormat(format, kinds, sizeof...(Args));
}

// Not constexpr: calling it during constant evaluation stops the compilation, naming the fault.
inline void format_does_not_match_its_arguments(const char*)
{ }

/// One argument, type-erased for the formatter.
struct Argument {
    Kind kind = Kind::None;
    bool isSigned = false;
    std::size_t size = 0;  // of the argument's own type: "%x" of an int -1 is "ffffffff", as in printf
    union {
        long long integer;
        unsigned long long unsignedInteger;
        long double floating;
        char character;
    };
    std::string_view text;

    constexpr Argument()
        : integer(0)
    { }
    template <class T>
    explicit Argument(const T& value)
        : kind(KindOf<T>())
        , size(sizeof(std::remove_cvref_t<T>))
        , integer(0)
    {
        using U = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<U, char>) {
            character = value;
        } else if constexpr (std::is_enum_v<U>) {
            isSigned = std::is_signed_v<std::underlying_type_t<U>>;
            integer = static_cast<long long>(value);
        } else if constexpr (std::is_integral_v<U>) {
            isSigned = std::is_signed_v<U>;
            if constexpr (std::is_signed_v<U>)
                integer = value;
            else
                unsignedInteger = value;
        } else if constexpr (std::is_floating_point_v<U>) {
            floating = value;
        } else if constexpr (std::is_pointer_v<U>) {
            text = value ? std::string_view(value) : std::string_view("(null)");
        } else {
            text = std::string_view(value);
        }
    }
};

}  // namespace format_detail

/// A format text for `CString::Format` with the argument types `Args`, checked when it is built.
/// Only constants convert to it, so a text from outside can never act as a format.
template <class... Args> class FormatString {
public:
    template <class S>
    requires std::convertible_to<const S&, std::string_view>
    consteval FormatString(const S& text)  // NOLINT(google-explicit-constructor)
        : m_text(text)
    {
        if (const char* fault = format_detail::Check<Args...>(m_text))
            format_detail::format_does_not_match_its_arguments(fault);
    }

    [[nodiscard]] constexpr std::string_view Text() const { return m_text; }

private:
    std::string_view m_text;
};
