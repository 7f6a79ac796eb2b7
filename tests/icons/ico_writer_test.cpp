// The icon file writer, read back as Windows reads an icon: the directory, each entry's bytes
// at its offset, PNG entries as given, DIB entries bottom up with their AND mask.
#include "ico_writer.h"

#include <gtest/gtest.h>

namespace {

// Builds small images, passes them to WriteIco and takes the resulting bytes apart again, so the
// tests judge the file contents themselves. Image makes the input; Entries walks the directory
// with the two little-endian readers, checks its fixed fields and the packing, and hands back
// sides and raw bytes for closer checks. The readers use at(), so a directory cut short throws and
// fails the test.
unsigned Little16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return unsigned{bytes.at(at)} | unsigned{bytes.at(at + 1)} << 8U;
}

// The low half comes first, so the half at at + 2 is shifted up: bytes 28 00 00 00 give 40.
std::uint32_t Little32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return Little16(bytes, at) | std::uint32_t{Little16(bytes, at + 2)} << 16U;
}

struct Entry {
    unsigned side = 0;
    std::vector<std::uint8_t> bytes;
};

std::vector<Entry> Entries(const std::vector<std::uint8_t>& ico)
{
    EXPECT_EQ(Little16(ico, 0), 0U);
    EXPECT_EQ(Little16(ico, 2), 1U) << "type icon";
    std::vector<Entry> entries;
    // Image data must start right behind the 6-byte header and the 16-byte directory entries: at
    // 38 for two images.
    std::size_t end = 6 + 16 * std::size_t{Little16(ico, 4)};
    for (std::size_t i = 0; i < Little16(ico, 4); ++i) {
        const std::size_t at = 6 + 16 * i;
        EXPECT_EQ(ico.at(at), ico.at(at + 1)) << "square";
        EXPECT_EQ(Little16(ico, at + 4), 1U) << "planes";
        EXPECT_EQ(Little16(ico, at + 6), 32U) << "bits per pixel";
        const std::uint32_t size = Little32(ico, at + 8);
        const std::uint32_t offset = Little32(ico, at + 12);
        EXPECT_EQ(offset, end) << "entries follow each other";
        end = offset + size;
        // The side is stored in one byte, which cannot hold 256, so 0 stands for it.
        entries.push_back({ico.at(at) == 0 ? 256U : ico.at(at),
                           {ico.begin() + offset, ico.begin() + offset + size}});
    }
    EXPECT_EQ(end, ico.size());
    return entries;
}

// The PNG bytes stay empty, which makes the writer store the pixels as a DIB; a test that wants a
// PNG entry fills them in.
IconImage Image(int size, std::uint32_t fill)
{
    return {size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), fill), {}};
}

TEST(IcoWriter, StoresPngEntriesAsGivenAndMarks256AsZero)
{
    IconImage large = Image(256, 0xFF000000);
    large.png = {0x89, 'P', 'N', 'G', 1, 2, 3};
    const std::vector<Entry> entries = Entries(WriteIco(std::vector{large, Image(16, 0xFF0000FF)}));
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].side, 256U);
    EXPECT_EQ(entries[0].bytes, large.png);
    EXPECT_EQ(entries[1].side, 16U);
}

TEST(IcoWriter, DibIsBottomUpWithADoubleHeightAndAMaskOfTheTransparentPixels)
{
    // 33 pixels wide: mask rows need padding to 8 bytes.
    IconImage image = Image(33, 0xFF112233);
    image.pixels[0] = 0x00445566;           // top left, transparent
    image.pixels[33 * 33 - 1] = 0xFFAABBCC; // bottom right
    const std::vector<Entry> entries = Entries(WriteIco(std::vector{image}));
    ASSERT_EQ(entries.size(), 1U);
    const std::vector<std::uint8_t>& dib = entries[0].bytes;
    const std::size_t rowBytes = std::size_t{33} * 4;
    const std::size_t colourBytes = rowBytes * 33;
    const std::size_t maskRow = 8;
    // 40 header bytes, 33 rows of 132 colour bytes and 33 mask rows of 8 bytes: 4660 in all.
    ASSERT_EQ(dib.size(), 40 + colourBytes + maskRow * 33);
    EXPECT_EQ(Little32(dib, 0), 40U);
    EXPECT_EQ(Little32(dib, 4), 33U);
    EXPECT_EQ(Little32(dib, 8), 66U) << "colour rows and mask rows";
    EXPECT_EQ(Little16(dib, 14), 32U);
    EXPECT_EQ(Little32(dib, 16), 0U) << "BI_RGB";
    EXPECT_EQ(Little32(dib, 40 + rowBytes - 4), 0xFFAABBCCU) << "the bottom row comes first";
    EXPECT_EQ(Little32(dib, 40 + colourBytes - rowBytes), 0x00445566U) << "top left comes last";
    const std::size_t mask = 40 + colourBytes;
    // Image row 0 is stored as mask row 32, and the leftmost pixel is the high bit of its first
    // byte.
    EXPECT_EQ(dib.at(mask + 32 * maskRow), 0x80) << "top-left bit of the last mask row";
    for (std::size_t i = mask; i < mask + 32 * maskRow; ++i) {
        ASSERT_EQ(dib.at(i), 0) << "opaque rows leave the mask clear";
    }
}

TEST(IcoWriter, RefusesImagesThatAreNotSquareUpTo256)
{
    EXPECT_THROW((void)WriteIco(std::vector{Image(257, 0)}), std::invalid_argument);
    IconImage ragged = Image(16, 0);
    // 255 pixels cannot fill 16 by 16.
    ragged.pixels.pop_back();
    EXPECT_THROW((void)WriteIco(std::vector{ragged}), std::invalid_argument);
}

} // namespace
