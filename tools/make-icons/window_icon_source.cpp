// SPDX-License-Identifier: MIT
#include "window_icon_source.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace {

constexpr int kWordsPerLine = 8;

// Pads to eight digits, so 0xFF gives 0x000000FF; the ten characters and the terminator fit the
// buffer.
std::string Hex(std::uint32_t word)
{
    std::array<char, 16> text{};
    (void)std::snprintf(text.data(), text.size(), "0x%08X", static_cast<unsigned>(word));
    return text.data();
}

void Append(std::string& out, std::initializer_list<std::string_view> parts)
{
    for (const std::string_view part : parts) {
        out += part;
    }
}

} // namespace

// Builds the body before the text around it, because the array's length stands ahead of its
// elements and is known only once every image has been counted.
std::string WindowIconSource(std::span<const SquareImage> images)
{
    std::size_t words = 0;
    std::string body;
    for (const SquareImage& image : images) {
        const auto side = static_cast<std::size_t>(image.size);
        // The first test matters for size 0, where an empty pixel list would pass the second.
        if (image.size < 1 || image.pixels.size() != side * side) {
            throw std::invalid_argument(
                "a window icon image is square with a pixel for each place");
        }
        const std::string sides = std::to_string(image.size);
        Append(body, {"    // ", sides, " x ", sides, "\n    ", sides, ", ", sides, ","});
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            // Breaks the line before words 0, 8, 16 and so on, counting afresh for each image; the
            // comma after every word lets another image follow, and C++ accepts it after the last.
            body += i % kWordsPerLine == 0 ? "\n    " : " ";
            body += Hex(image.pixels[i]);
            body += ",";
        }
        body += "\n";
        // The 2 covers width and height: images of 16 and 32 a side give 258 + 1026 = 1284, which
        // must match the words written to the body.
        words += 2 + image.pixels.size();
    }
    return "// SPDX-License-Identifier: MIT\n"
           "// Made by make-icons from the icon's pictures at build time; not to be edited.\n"
           "#include \"window_icon.h\"\n"
           "\n"
           "#include <array>\n"
           "\n"
           "namespace toolkit {\n"
           "\n"
           "namespace {\n"
           "\n"
           "// Each image: its width, its height, then its pixels top to bottom as 0xAARRGGBB.\n"
           "constexpr std::array<unsigned long, " +
           std::to_string(words) + "> kProperty{\n" + body +
           "};\n"
           "\n"
           "} // namespace\n"
           "\n"
           "std::span<const unsigned long> WindowIconProperty()\n"
           "{\n"
           "    return kProperty;\n"
           "}\n"
           "\n"
           "} // namespace toolkit\n";
}
