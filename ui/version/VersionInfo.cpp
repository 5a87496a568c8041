#include "VersionInfo.h"

#include "VersionInfoBlock.h"
#include "Windows1252.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

namespace zanto {

namespace {

using versioninfo::kBeginMarker;
using versioninfo::kEndMarker;
using versioninfo::kHeaderBytes;
using versioninfo::kMaxBlockSize;
using versioninfo::kMinBlockSize;
using versioninfo::kSizeBytes;

constexpr std::size_t kChunkBytes = 64 * 1024;

// The whole size of the block that bytes start with, if they hold a complete, well-formed one:
// right markers, a size within bounds and only whole key-value pairs in between.
std::optional<std::size_t> ValidBlockSize(std::span<const char> bytes)
{
    if (bytes.size() < kMinBlockSize || !std::ranges::equal(bytes.first(kBeginMarker.size()), kBeginMarker))
        return std::nullopt;
    std::size_t size = 0;
    for (std::size_t byte = 0; byte < kSizeBytes; ++byte)
        size |= std::size_t{static_cast<unsigned char>(bytes[kBeginMarker.size() + byte])} << (8 * byte);
    if (size < kMinBlockSize || size > kMaxBlockSize || size > bytes.size())
        return std::nullopt;
    if (!std::ranges::equal(bytes.subspan(size - kEndMarker.size(), kEndMarker.size()), kEndMarker))
        return std::nullopt;
    const auto strings = bytes.subspan(kHeaderBytes, size - kMinBlockSize);
    const auto zeros = std::ranges::count(strings, '\0');
    if (zeros % 2 != 0 || (!strings.empty() && strings.back() != '\0'))
        return std::nullopt;
    return size;
}

// The first valid block in file. The marker is taken from our own block, which also keeps that
// block linked into every program that reads version information; a stray copy of the marker
// elsewhere in a file fails the checks and the search goes on.
std::optional<std::vector<char>> FindBlock(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::span<const char> marker = versioninfo::EmbeddedBlock().first(kBeginMarker.size());

    std::vector<char> window; // the bytes not yet ruled out
    std::vector<char> chunk(kChunkBytes);
    bool atEnd = false;
    while (true) {
        if (!atEnd) {
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            const auto got = static_cast<std::size_t>(in.gcount());
            window.insert(window.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
            atEnd = got < chunk.size();
        }
        std::size_t from = 0;
        while (true) {
            const auto hit = std::search(window.begin() + static_cast<std::ptrdiff_t>(from), window.end(),
                                         marker.begin(), marker.end());
            if (hit == window.end())
                break;
            const auto offset = static_cast<std::size_t>(hit - window.begin());
            // A candidate is judged once the window holds a whole block's worth after it.
            if (!atEnd && window.size() - offset < kMaxBlockSize)
                break;
            const auto candidate = std::span<const char>(window).subspan(offset);
            if (const auto size = ValidBlockSize(candidate))
                return std::vector<char>(candidate.begin(), candidate.begin() + static_cast<std::ptrdiff_t>(*size));
            from = offset + 1;
        }
        if (atEnd)
            return std::nullopt;
        // Keep what may still start a block: everything from the first unjudged marker, or the
        // tail that could hold the beginning of one.
        const auto pending = std::search(window.begin() + static_cast<std::ptrdiff_t>(from), window.end(),
                                         marker.begin(), marker.end());
        const std::size_t drop = pending == window.end()
                                     ? window.size() - std::min(window.size(), marker.size() - 1)
                                     : static_cast<std::size_t>(pending - window.begin());
        window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(drop));
    }
}

} // namespace

uint32_t GetFileVersionInfoSize(const std::filesystem::path& file)
{
    const auto block = FindBlock(file);
    return block ? static_cast<uint32_t>(block->size()) : 0;
}

bool GetFileVersionInfo(const std::filesystem::path& file, std::span<char> data)
{
    const auto block = FindBlock(file);
    if (!block || block->size() > data.size())
        return false;
    std::ranges::copy(*block, data.begin());
    return true;
}

bool VerQueryValue(std::span<const char> block, std::string_view subBlock, std::string_view& value)
{
    const auto size = ValidBlockSize(block);
    if (!size)
        return false;
    const auto strings = block.subspan(kHeaderBytes, *size - kMinBlockSize);
    std::size_t at = 0;
    while (at < strings.size()) {
        const std::string_view key(strings.data() + at);
        const std::string_view text(strings.data() + at + key.size() + 1);
        if (key == subBlock) {
            value = text;
            return true;
        }
        at += key.size() + 1 + text.size() + 1;
    }
    return false;
}

std::u16string FromWindows1252(std::string_view text)
{
    return windows1252::Decode(text, windows1252::UndefinedBytes::Refused);
}

} // namespace zanto
