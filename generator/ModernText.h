// ModernText: the texts of a modern page put into it as UTF-8 that every reader takes as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace modern_text {

/// The most bytes that `PutText` makes of one byte: a lone byte of no character becomes U+FFFD.
inline constexpr std::size_t kGrowth = 3;

/// Copies the UTF-8 `text` to `out`, which has room for `kGrowth` times its size, and returns
/// its end. Markup in it stays markup. What a page must not hold becomes U+FFFD: each run of
/// bytes that is not well-formed UTF-8, the controls other than TAB, LF and CR, and the
/// noncharacters. A text that needs none of this is copied as it is.
char* PutText(char* out, std::string_view text);

/// Appends `PutText`'s bytes of `text` to `out`.
void AppendText(std::string& out, std::string_view text);

/// True when `text` reads as one number: spaces around it, an optional sign, decimal digits
/// (optionally grouped by commas in threes) with an optional fraction after a point, an optional
/// exponent, an optional percent sign: "42", "-3.5", "1,234,567.89", ".5", "6.02e23", "+7%".
[[nodiscard]] bool IsNumber(std::string_view text);

/// True when `text` is empty or spaces only: a cell that does not decide a column's kind.
[[nodiscard]] bool IsBlank(std::string_view text);

/// True when the attribute value `url` (as written in markup, character references and all)
/// leads to an http, https or mailto address or is relative; false for any other scheme, such as
/// javascript: or data:, however its letters are written.
[[nodiscard]] bool IsSafeLink(std::string_view url);

/// True when `colour` can go into a style sheet as a colour value that ends there: "#" and 3, 4,
/// 6 or 8 hexadecimal digits, or a colour name of letters.
[[nodiscard]] bool IsCssColour(std::string_view colour);

}  // namespace modern_text
