// SPDX-License-Identifier: MIT
// TClipboard: what the program puts on the desktop's clipboard, for other programs to paste.
#pragma once

#include "toolkit/color.h"
#include "toolkit/geometry.h"

#include <span>

namespace toolkit {

class Surface;
class TApplication;

class TClipboard {
public:
    explicit TClipboard(TApplication& application) : application_(application) {}

    // Whether the back end reaches a clipboard at all.
    [[nodiscard]] bool Available() const;
    // Puts a picture on the clipboard: width * height pixels 0x00RRGGBB, rows top to bottom.
    // False when there is no clipboard; throws Exception when the pixels are not that many.
    bool SetImage(int width, int height, std::span<const Pixel> pixels);
    // The pixels of a rectangle of a surface, as it shows them (the background where it keeps
    // none).
    bool SetImage(const Surface& surface, const Rect& rect);

private:
    TApplication& application_;
};

// The clipboard of the program's application.
[[nodiscard]] TClipboard* Clipboard();

} // namespace toolkit
