#pragma once

// The layout of the version information the build embeds in the executable; shared by the
// generated data, the reader and the tests that write blocks of their own.
//
//   begin marker | block size (4 bytes, little-endian, the whole block) |
//   key NUL value NUL ... | end marker
//
// Keys are full look-up paths such as "\StringFileInfo\040704E4\ProductName"; values are
// Windows-1252 text, as the table's code page says.

#include "Windows1252.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace zanto::versioninfo {

inline constexpr std::string_view kBeginMarker = "\x7FZanto3D-VersionInfo-Begin\x01";
inline constexpr std::string_view kEndMarker = "\x7FZanto3D-VersionInfo-End\x04";
inline constexpr std::size_t kSizeBytes = 4;
inline constexpr std::size_t kHeaderBytes = kBeginMarker.size() + kSizeBytes;
inline constexpr std::size_t kMinBlockSize = kHeaderBytes + kEndMarker.size();
// Far more than four short texts need; a larger size field means a damaged block.
inline constexpr std::size_t kMaxBlockSize = 64 * 1024;

// German, Windows-1252.
inline constexpr std::string_view kStringTable = "\\StringFileInfo\\040704E4\\";

// One string value of the table; the text is written as UTF-8 and stored as Windows-1252.
struct StringValue {
    std::string_view name;
    std::u8string_view text;
};

// Calls put(byte) for each Windows-1252 byte of utf8; throws std::invalid_argument for text the
// code page cannot hold (in a constant expression that stops the build).
template <typename Put>
constexpr void EncodeWindows1252(std::u8string_view utf8, Put&& put)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t code = 0;
        std::size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0U) == 0xC0U) {
            code = lead & 0x1FU;
            length = 2;
        } else if ((lead & 0xF0U) == 0xE0U) {
            code = lead & 0x0FU;
            length = 3;
        } else {
            throw std::invalid_argument("EncodeWindows1252: not in the code page");
        }
        if (i + length > utf8.size())
            throw std::invalid_argument("EncodeWindows1252: cut-off UTF-8");
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0U) != 0x80U)
                throw std::invalid_argument("EncodeWindows1252: malformed UTF-8");
            code = (code << 6U) | (next & 0x3FU);
        }
        i += length;
        if (code == 0)
            throw std::invalid_argument("EncodeWindows1252: a zero would end the text");
        const std::optional<unsigned char> byte = windows1252::EncodeChar(code, windows1252::UndefinedBytes::Refused);
        if (!byte)
            throw std::invalid_argument("EncodeWindows1252: not in the code page");
        put(static_cast<char>(*byte));
    }
}

constexpr std::size_t BlockSize(std::span<const StringValue> values)
{
    std::size_t size = kMinBlockSize;
    for (const StringValue& value : values) {
        std::size_t text = 0;
        EncodeWindows1252(value.text, [&text](char) { ++text; });
        size += kStringTable.size() + value.name.size() + 1 + text + 1;
    }
    if (size > kMaxBlockSize)
        throw std::length_error("BlockSize: version information too large");
    return size;
}

// Calls put(byte) for every byte of the block that holds values.
template <typename Put>
constexpr void WriteBlock(std::span<const StringValue> values, Put&& put)
{
    const std::size_t size = BlockSize(values);
    for (const char c : kBeginMarker)
        put(c);
    for (std::size_t byte = 0; byte < kSizeBytes; ++byte)
        put(static_cast<char>(static_cast<unsigned char>((size >> (8 * byte)) & 0xFFU)));
    for (const StringValue& value : values) {
        for (const char c : kStringTable)
            put(c);
        for (const char c : value.name)
            put(c);
        put('\0');
        EncodeWindows1252(value.text, put);
        put('\0');
    }
    for (const char c : kEndMarker)
        put(c);
}

// The block the build put into this program.
std::span<const char> EmbeddedBlock();

} // namespace zanto::versioninfo
