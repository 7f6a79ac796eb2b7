// The window's icon as _NET_WM_ICON carries it, from the images that the build embeds under the
// names MAINICON_<size>: the icon tool's pictures, the same as the Windows program's icon.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// Title bars, task bars and switchers: window managers scale from the nearest of these.
inline constexpr std::array<int, 4> kWindowIconSizes{16, 32, 48, 64};

// One embedded image, size x size: its width and height, then its pixels top to bottom as
// 0xAARRGGBB, each a 32-bit big-endian word. Returns them one to an element, as Xlib takes a
// format 32 property; throws std::runtime_error saying what is wrong with the data.
[[nodiscard]] std::vector<unsigned long> ReadWindowIconImage(std::string_view data, int size);

using ResourceFinder = std::function<std::optional<std::string_view>(std::string_view name)>;

// Every embedded image that reads, one after another; each one missing or damaged is left out,
// with a message to report.
[[nodiscard]] std::vector<unsigned long>
WindowIconProperty(const ResourceFinder& find,
                   const std::function<void(const std::string&)>& report);

} // namespace toolkit
