#pragma once

// Windows-1252, the code page of the settings file and of the version information, in one
// place. Plain C++ and constexpr, so the build can encode the version texts while compiling.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zanto::windows1252 {

// What becomes of the five bytes the code page leaves undefined: 0x81, 0x8D, 0x8F, 0x90, 0x9D.
enum class UndefinedBytes {
    // They stand for the control characters of the same number, both ways, so every byte
    // survives a load and a save.
    AsControls,
    // They decode to U+FFFD, and no character encodes to them.
    Refused,
};

// The characters of the bytes 0x80 to 0x9F; an undefined byte holds its own number.
inline constexpr std::array<char16_t, 32> HighBlock{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

constexpr bool IsUndefined(unsigned char byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// The character of one byte.
constexpr char16_t DecodeByte(unsigned char byte, UndefinedBytes rule)
{
    if (byte < 0x80 || byte > 0x9F)
        return byte; // the rest is Latin-1
    if (IsUndefined(byte) && rule == UndefinedBytes::Refused)
        return u'\uFFFD';
    return HighBlock[byte - 0x80U];
}

// The byte of one character, or nothing when the code page lacks it.
constexpr std::optional<unsigned char> EncodeChar(char32_t code, UndefinedBytes rule)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<unsigned char>(code);
    for (std::size_t i = 0; i < HighBlock.size(); ++i) {
        const auto byte = static_cast<unsigned char>(0x80 + i);
        if (HighBlock[i] == code && !(IsUndefined(byte) && rule == UndefinedBytes::Refused))
            return byte;
    }
    return std::nullopt;
}

constexpr bool CanEncode(char32_t code, UndefinedBytes rule)
{
    return EncodeChar(code, rule).has_value();
}

// The text of bytes, one UTF-16 unit a byte.
std::u16string Decode(std::string_view bytes, UndefinedBytes rule);

} // namespace zanto::windows1252
