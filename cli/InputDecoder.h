// InputDecoder: the bytes of an input, in the encoding it was written in, made into UTF-8 text.
#pragma once

#include "TextConverter.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// Turns the bytes of an input into UTF-8 text, chunk by chunk. The whole input has one
/// encoding: the one that a byte-order mark at its start says (UTF-8, UTF-16LE or UTF-16BE; the
/// mark itself is dropped), else the one named, else UTF-16 when its start has zero bytes on one
/// side of the units only, in at least every second unit (UTF-16 without a mark), else UTF-8. UTF-8 is checked, not
/// copied: the text is then a view into the bytes given. Every other encoding is converted by `TextConverter`.
///
///     InputDecoder decoder("");  // UTF-8 unless a byte-order mark says otherwise
///     const std::string_view text = decoder.Decode(bytes, atEnd);
///     // ... read `text`; then the last decoder.GetUnused() bytes go again before the next ones
///     if (const auto& fault = decoder.GetFault())
///         std::fprintf(stderr, "not %s\n", decoder.GetEncoding().c_str());
class InputDecoder {
public:
    /// Why the input could not be decoded: the first bytes that are not a character.
    struct Fault {
        std::string bytes;      ///< those bytes: one, or the start of a sequence that went wrong
        bool cutShort = false;  ///< the input ended inside a character
    };

    /// A decoder for input in `encoding`, a name that `IsKnownEncoding` accepts; empty for UTF-8
    /// unless a byte-order mark says otherwise.
    explicit InputDecoder(std::string_view encoding);
    InputDecoder(const InputDecoder&) = delete;
    InputDecoder& operator=(const InputDecoder&) = delete;

    /// True when `name` names an encoding that `TextConverter` converts to UTF-8 ("windows-1252",
    /// "iso-8859-15", "utf-16", ...), in any case.
    [[nodiscard]] static bool IsKnownEncoding(std::string_view name);
    /// True when `name` (known to iconv) is an encoding a file of text can be in: one of bytes
    /// ("windows-1252", "UTF-8", "UTF-7"), or of wider units in an order it states ("UTF-16LE",
    /// "UCS-4BE") or takes from a byte-order mark ("UTF-16", "UTF-32"). False for the in-memory
    /// forms whose byte order is the machine's or unstated ("WCHAR_T", "UCS-2", "UCS-4").
    [[nodiscard]] static bool IsByteEncodingOfText(std::string_view name);

    /// Decodes the next bytes of the input, `atEnd` when they are the last. Returns the text they
    /// make up to the first fault, which then ends decoding (see `GetFault`): a view into `bytes`
    /// or into the decoder, valid until the next call. The last `GetUnused()` bytes of `bytes`
    /// begin a character that they do not complete: they belong before the next bytes.
    [[nodiscard]] std::string_view Decode(std::string_view bytes, bool atEnd);
    /// How many bytes at the end of the last `bytes` were not decoded yet.
    [[nodiscard]] std::size_t GetUnused() const { return m_unused; }
    /// Why decoding ended before the end of the input; nothing while it has not.
    [[nodiscard]] const std::optional<Fault>& GetFault() const { return m_fault; }
    /// The encoding the input is read in, for messages: "UTF-8", "UTF-16LE", "UTF-16BE" or the
    /// name given. Known once `Decode` has returned text or a fault.
    [[nodiscard]] const std::string& GetEncoding() const { return m_encoding; }
    /// True once the input is known to be UTF-8, which is checked and not converted: the text
    /// is then the bytes themselves.
    [[nodiscard]] bool IsCheckingUtf8() const { return m_started && m_utf8; }
    /// How many of the first bytes of `bytes` are well-formed UTF-8, as `Decode` checks them (no
    /// byte-order mark is looked for): all of them, or up to the first that is not a character
    /// or begins one that `bytes` does not complete.
    [[nodiscard]] static std::size_t WellFormedUtf8Length(std::string_view bytes);
    /// True when the input is read as UTF-8 only because neither a name nor a byte-order mark
    /// said otherwise, so that a fault may well mean another encoding.
    [[nodiscard]] bool IsUtf8ByDefault() const { return m_byDefault; }

private:
    bool Start(std::string_view bytes, bool atEnd);
    std::string_view CheckUtf8(std::string_view bytes, bool atEnd);
    std::string_view Convert(std::string_view bytes, bool atEnd);

    std::string m_named;  // the name given, or empty
    std::string m_encoding;
    bool m_started = false;
    bool m_utf8 = true;
    bool m_byDefault = false;
    std::size_t m_skip = 0;  // bytes of a byte-order mark still to drop
    std::size_t m_unused = 0;
    std::optional<Fault> m_fault;
    std::unique_ptr<TextConverter> m_converter;  // open for the encodings other than UTF-8
    std::size_t m_unit = 1;                      // the bytes of the converted encoding's smallest unit
    std::string m_converted;
};
