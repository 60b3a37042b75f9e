// TextConverter: text in a named encoding made into UTF-8, piece by piece.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

/// Converts from one encoding, named as iconv names it ("windows-1252", "ISO-8859-15", "utf-16",
/// ...), to UTF-8. Where the C library has iconv it does the work; on Windows the system's code
/// pages do, under the same names.
///
///     TextConverter converter("windows-1252");
///     const char* in = bytes.data();
///     std::size_t inLeft = bytes.size();
///     while (inLeft > 0 && converter.Convert(in, inLeft, out, outLeft) == TextConverter::Stop::OutputFull)
///         GrowOutput(out, outLeft);
class TextConverter {
public:
    /// Why `Convert` returned.
    enum class Stop {
        Done,        ///< all the input is converted
        OutputFull,  ///< the output has no room for the next character
        Incomplete,  ///< the input ends inside a character: `in` points at its first byte
        Invalid,     ///< `in` points at bytes that are not a character of the encoding
    };

    /// A converter from `encoding`; see `IsOpen`.
    explicit TextConverter(const std::string& encoding);
    ~TextConverter();
    TextConverter(const TextConverter&) = delete;
    TextConverter& operator=(const TextConverter&) = delete;

    /// True when `encoding` is known, so that the converter can be used.
    [[nodiscard]] bool IsOpen() const { return m_state != nullptr; }
    /// True when `encoding` names an encoding that can be converted, in any case.
    [[nodiscard]] static bool IsKnown(const std::string& encoding);

    /// Converts the `inLeft` bytes at `in` into the `outLeft` bytes at `out`, moving all four on
    /// past what it converted, until the input is used up or a `Stop` says otherwise.
    Stop Convert(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft);
    /// Writes what a stateful encoding still holds, at the end of the input.
    void Finish(char*& out, std::size_t& outLeft);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
