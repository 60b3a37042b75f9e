// FuzzInput: reads choices, numbers and texts from a fuzzer's bytes, and the check that stops it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

/// Stops the run with a message when `condition` fails; libFuzzer then keeps the input.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

/// The fuzzer's bytes, taken from the front. Past the end every read gives 0 or an empty text,
/// so that any input, even an empty one, is a valid program.
///
/// Texts end at a '|' byte, which keeps the seed files readable and lets the fuzzer's byte
/// mutations move text boundaries; a text therefore never holds a '|'.
class FuzzInput {
public:
    /// Reads from `size` bytes at `data`, which must outlive this object.
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_rest(reinterpret_cast<const char*>(data), size)
    { }

    /// True when every byte has been read.
    [[nodiscard]] bool AtEnd() const { return m_rest.empty(); }

    /// The next byte, or 0 at the end.
    std::uint8_t Byte()
    {
        if (m_rest.empty())
            return 0;
        const auto byte = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return byte;
    }

    /// A number from `low` to `high` (inclusive), from one byte.
    int Number(int low, int high) { return low + Byte() % (high - low + 1); }

    /// A value of the trivially copyable type `T` from its next sizeof(T) bytes, zeros past the end.
    template <class T> T Raw()
    {
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& byte : bytes)
            byte = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    /// The bytes not read yet, which stay unread.
    [[nodiscard]] std::string_view Rest() const { return m_rest; }

    /// The text up to the next '|' (which is dropped) or the end.
    std::string_view Text()
    {
        const std::size_t end = m_rest.find('|');
        const std::string_view text = m_rest.substr(0, end);
        m_rest.remove_prefix(end == std::string_view::npos ? m_rest.size() : end + 1);
        return text;
    }

private:
    std::string_view m_rest;
};
