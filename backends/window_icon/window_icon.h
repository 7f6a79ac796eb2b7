// SPDX-License-Identifier: MIT
// The window's icon as _NET_WM_ICON carries it (and Qt's window icon is made from): the icon
// tool's pictures, the same as the Windows program's icon, compiled in from a source that the
// tool writes at build time.
#pragma once

#include <span>

namespace toolkit {

// Each image in turn, smallest first: its width, its height, then its pixels top to bottom as
// 0xAARRGGBB, one to an element, as Xlib takes a format 32 property.
[[nodiscard]] std::span<const unsigned long> WindowIconProperty();

} // namespace toolkit
