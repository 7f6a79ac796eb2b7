/*
 * Gathers the icon's embedded images into the one array that the window property takes.
 * WindowIconProperty looks up each size through the caller's finder and hands the bytes to
 * ReadWindowIconImage, which checks the lengths and dimensions before it converts the pixels. A
 * failed check comes back as an exception caught for that image alone, so the others still go in;
 * with none readable the result is empty.
 */
#include "window_icon.h"

#include <cstdint>
#include <stdexcept>

namespace toolkit {

namespace {

constexpr std::size_t kWordBytes = 4;

unsigned long WordAt(std::string_view data, std::size_t index)
{
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < kWordBytes; ++i) {
        // Through unsigned char, as a plain char of 0x80 or more could be sign-extended over the
        // bytes already shifted in. Bytes 00 00 00 10 give 16.
        word = word << 8U | static_cast<unsigned char>(data[index * kWordBytes + i]);
    }
    return word;
}

std::string Size(unsigned long width, unsigned long height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

std::vector<unsigned long> ReadWindowIconImage(std::string_view data, int size)
{
    const auto side = static_cast<unsigned long>(size);
    // Two words of header and one for each pixel: size 16 gives (2 + 256) * 4 = 1032 bytes.
    const std::size_t expected = (2 + std::size_t{side} * side) * kWordBytes;
    // Comes before the header is read, as WordAt does not check its index.
    if (data.size() < 2 * kWordBytes) {
        throw std::runtime_error("it holds " + std::to_string(data.size()) +
                                 " bytes, too few for a width and a height");
    }
    const unsigned long width = WordAt(data, 0);
    const unsigned long height = WordAt(data, 1);
    if (width != side || height != side) {
        throw std::runtime_error("it says " + Size(width, height) + " pixels, not " +
                                 Size(side, side));
    }
    if (data.size() != expected) {
        throw std::runtime_error("it holds " + std::to_string(data.size()) + " bytes, not the " +
                                 std::to_string(expected) + " of " + Size(side, side) + " pixels");
    }
    std::vector<unsigned long> words(expected / kWordBytes);
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = WordAt(data, i);
    }
    return words;
}

std::vector<unsigned long> WindowIconProperty(const ResourceFinder& find,
                                              const std::function<void(const std::string&)>& report)
{
    std::vector<unsigned long> property;
    for (const int size : kWindowIconSizes) {
        const std::string name = "MAINICON_" + std::to_string(size);
        const std::optional<std::string_view> data = find(name);
        if (!data) {
            report("the window icon " + name + " is not among the resources; left out");
            continue;
        }
        try {
            const std::vector<unsigned long> image = ReadWindowIconImage(*data, size);
            // Reached only once the whole image has been read, so a damaged one leaves no partial
            // words in the property.
            property.insert(property.end(), image.begin(), image.end());
        } catch (const std::runtime_error& error) {
            report("the window icon " + name + " is damaged and left out: " + error.what());
        }
    }
    return property;
}

} // namespace toolkit
