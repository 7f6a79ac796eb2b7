// SPDX-License-Identifier: MIT
#include "pngfile/text_chunks.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace pngfile {

namespace {

// Builds the data of a PNG text chunk as keyword, zero byte and text, and looks a chunk up by its
// keyword. TextChunkData checks keyword and text before it copies a byte and throws
// std::invalid_argument for either; FindText checks nothing and compares keywords exactly.
constexpr std::size_t kLongestKeyword = 79;

bool PrintableLatin1(unsigned char c)
{
    // Left out between the two ranges are 0x7F to 0xA0: DEL, the C1 controls and the no-break
    // space.
    return (c >= 0x20 && c <= 0x7E) || c >= 0xA1;
}

void CheckKeyword(const std::string& keyword)
{
    const bool printable = std::all_of(keyword.begin(), keyword.end(), [](char c) {
        return PrintableLatin1(static_cast<unsigned char>(c));
    });
    // empty() is tested first, as front() and back() need a character to look at.
    if (keyword.empty() || keyword.size() > kLongestKeyword || !printable ||
        keyword.front() == ' ' || keyword.back() == ' ' ||
        keyword.find("  ") != std::string::npos) {
        throw std::invalid_argument("\"" + keyword + "\" is no PNG text keyword");
    }
}

} // namespace

std::vector<std::uint8_t> TextChunkData(const TextChunk& chunk)
{
    CheckKeyword(chunk.keyword);
    if (chunk.text.find('\0') != std::string::npos) {
        throw std::invalid_argument("the text of \"" + chunk.keyword + "\" holds a NUL");
    }
    std::vector<std::uint8_t> data(chunk.keyword.begin(), chunk.keyword.end());
    data.push_back(0);
    data.insert(data.end(), chunk.text.begin(), chunk.text.end());
    return data;
}

const TextChunk* FindText(std::span<const TextChunk> chunks, std::string_view keyword)
{
    const auto found =
        std::find_if(chunks.begin(), chunks.end(),
                     [keyword](const TextChunk& chunk) { return chunk.keyword == keyword; });
    // Points into the caller's chunks, so it lasts no longer than they do; of two with one
    // keyword, the first wins.
    return found == chunks.end() ? nullptr : &*found;
}

} // namespace pngfile
