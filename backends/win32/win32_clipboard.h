// SPDX-License-Identifier: MIT
// A picture on the clipboard of Windows, in the two forms that programs paste: a bottom-up
// 24-bit device-independent bitmap (CF_DIB) and the registered "PNG" format.
#pragma once

#include "toolkit/pixel_image.h"

#include <string>

struct HWND__;

namespace toolkit {

// Empties the clipboard and puts the image there, owner its owner. Empty when it is there, else
// why not (another program held the clipboard). Throws std::bad_alloc without the memory.
[[nodiscard]] std::string PutImageOnClipboard(HWND__* owner, const PixelImage& image);

} // namespace toolkit
