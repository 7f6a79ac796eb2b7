// Reading the window icon's embedded images: the _NET_WM_ICON layout from good data, and a
// message rather than a crash or a wrong image for each kind of damage.
#include "window_icon.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using toolkit::ReadWindowIconImage;
using toolkit::WindowIconProperty;

// Packs each word with its highest byte first, whatever the machine's byte order: 0xFF102030
// becomes the bytes FF 10 20 30.
std::string Words(std::initializer_list<std::uint32_t> words)
{
    std::string data;
    for (const std::uint32_t word : words) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            data.push_back(static_cast<char>(word >> static_cast<unsigned>(shift)));
        }
    }
    return data;
}

// A side x side image whose every pixel is fill.
std::string Image(int side, std::uint32_t fill, int claimedWidth = 0)
{
    // A claimedWidth above 0 changes only the width in the header; the pixels that follow still
    // number side * side.
    std::string data = Words({static_cast<std::uint32_t>(claimedWidth > 0 ? claimedWidth : side),
                              static_cast<std::uint32_t>(side)});
    for (int i = 0; i < side * side; ++i) {
        data += Words({fill});
    }
    return data;
}

// Gives the message of the runtime_error, or an empty string if the data was read. An exception of
// another type passes through and fails the test.
std::string Refusal(const std::string& data, int size)
{
    try {
        (void)ReadWindowIconImage(data, size);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

TEST(WindowIconImage, ReadsBigEndianWordsIntoOneElementEach)
{
    // Each element is an unsigned long because Xlib takes 32-bit property data as an array of
    // longs, even where a long has 64 bits. The words with their top bit set would show a sign
    // extension.
    const std::vector<unsigned long> words =
        ReadWindowIconImage(Words({2, 2, 0xFF102030, 0x80405060, 0x00708090, 0xFFFFFFFF}), 2);
    EXPECT_EQ(words,
              (std::vector<unsigned long>{2, 2, 0xFF102030, 0x80405060, 0x00708090, 0xFFFFFFFF}));
}

TEST(WindowIconImage, DamageIsNamed)
{
    EXPECT_EQ(Refusal("", 16), "it holds 0 bytes, too few for a width and a height");
    EXPECT_EQ(Refusal(Words({16}), 16), "it holds 4 bytes, too few for a width and a height");
    EXPECT_EQ(Refusal(Image(16, 0, 15), 16), "it says 15 x 16 pixels, not 16 x 16");
    // These 72 bytes have the wrong length for 16 x 16 as well; the expected message shows that
    // the sizes in the header are judged before the length.
    EXPECT_EQ(Refusal(Image(4, 0), 16), "it says 4 x 4 pixels, not 16 x 16");
    EXPECT_EQ(Refusal(Words({0xFFFFFFFF, 0xFFFFFFFF}), 16),
              "it says 4294967295 x 4294967295 pixels, not 16 x 16");
    // 1032 is 8 bytes for the width and height plus 16 * 16 * 4 for the pixels. One byte too many
    // is refused just like too few.
    EXPECT_EQ(Refusal(Image(16, 0).substr(0, 100), 16),
              "it holds 100 bytes, not the 1032 of 16 x 16 pixels");
    EXPECT_EQ(Refusal(Image(16, 0) + "x", 16),
              "it holds 1033 bytes, not the 1032 of 16 x 16 pixels");
}

TEST(WindowIconProperty, KeepsTheImagesThatReadInSizeOrderAndReportsTheRest)
{
    // Size 32 is cut short and 48 is absent, so both kinds of failure fall between two good
    // images. std::less<> lets find take a string_view without building a string.
    const std::map<std::string, std::string, std::less<>> resources{
        {"MAINICON_16", Image(16, 0xFF000001)},
        {"MAINICON_32", Image(32, 0xFF000002).substr(0, 50)},
        {"MAINICON_64", Image(64, 0xFF000004)}};
    std::vector<std::string> reports;
    const std::vector<unsigned long> property = WindowIconProperty(
        [&](std::string_view name) -> std::optional<std::string_view> {
            const auto found = resources.find(name);
            // The view points into the map, which outlives the call.
            return found == resources.end() ? std::nullopt
                                            : std::optional<std::string_view>(found->second);
        },
        [&](const std::string& message) { reports.push_back(message); });
    // The two good images stand back to back, each with its width and height first: 258 + 4098 =
    // 4356 elements. Index 258 is therefore the width of the second image, with no gap for the
    // sizes left out.
    ASSERT_EQ(property.size(), 2 + 16 * 16 + 2 + 64 * 64);
    EXPECT_EQ(property[0], 16U);
    EXPECT_EQ(property[2], 0xFF000001U);
    EXPECT_EQ(property[2 + 256], 64U);
    EXPECT_EQ(property.back(), 0xFF000004U);
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "the window icon MAINICON_32 is damaged and left out: it holds 50 "
                           "bytes, not the 4104 of 32 x 32 pixels",
                           "the window icon MAINICON_48 is not among the resources; left out"}));
}

} // namespace
