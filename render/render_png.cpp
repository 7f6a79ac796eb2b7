// SPDX-License-Identifier: MIT
#include "render_png.h"

#include "pngfile/png_writer.h"

void WritePicturePng(PictureRows& picture, OutputFile& file)
{
    const PictureLayout& layout = picture.Layout();
    // Runs of one shade compress well at zlib's fastest level; the higher ones only cost time.
    constexpr int kLevel = 1;
    pngfile::RowWriter png(
        layout.width, layout.height, pngfile::Channels::Rgb,
        [&file](std::span<const std::uint8_t> bytes) { file.Write(bytes); }, kLevel);
    for (int y = 0; y < layout.height; ++y) {
        png.WriteRow(picture.Row(y));
    }
    png.Finish();
    file.Commit();
}
