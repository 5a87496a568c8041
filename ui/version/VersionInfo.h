#pragma once

// The executable's version information in three steps, as on the platform the game comes from:
// ask for its size, read it into a buffer of that size, look values up in the buffer. The build
// embeds the block in the program file (VersionInfoBlock.h); the reader finds it in any file.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace zanto {

// The size in bytes of the version information in file; 0 when it has none or cannot be read.
uint32_t GetFileVersionInfoSize(const std::filesystem::path& file);

// Reads the version information of file into data, which must be at least as large as its size.
// False, with data untouched, when the file has none, cannot be read or data is too small.
bool GetFileVersionInfo(const std::filesystem::path& file, std::span<char> data);

// Looks up subBlock, such as "\StringFileInfo\040704E4\ProductName", in a buffer filled by
// GetFileVersionInfo. On success value holds the text up to its terminating zero, pointing into
// block. False when the buffer holds no valid block or the block no such value.
bool VerQueryValue(std::span<const char> block, std::string_view subBlock, std::string_view& value);

// Text of the version information (Windows-1252) as UTF-16; a byte the code page leaves
// undefined becomes U+FFFD.
std::u16string FromWindows1252(std::string_view text);

} // namespace zanto
