// The icon images of the Linux window, as the program embeds them: the layout of one image in the
// window's _NET_WM_ICON property, width, height, then the pixels top to bottom as 0xAARRGGBB, each
// a 32-bit big-endian word.
#pragma once

#include "ico_writer.h"

#include <cstdint>
#include <vector>

[[nodiscard]] std::vector<std::uint8_t> WindowIconData(const IconImage& image);
