// SPDX-License-Identifier: MIT
// The view a picture was drawn with, written into its PNG file as text chunks that a person can
// read and the render reads back exactly (view_text.h):
//   "Burning Ship scale"        0.005
//   "Burning Ship origin"       -0.2,-0.3
//   "Burning Ship steps"        30
//   "Burning Ship client size"  864x687   (the grid centre is at half of each side)
#pragma once

#include "fractal/view.h"
#include "pngfile/text_chunks.h"

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pngfile {

inline constexpr std::string_view kScaleKeyword = "Burning Ship scale";
inline constexpr std::string_view kOriginKeyword = "Burning Ship origin";
inline constexpr std::string_view kStepsKeyword = "Burning Ship steps";
inline constexpr std::string_view kClientSizeKeyword = "Burning Ship client size";

// The sides that a client size may have: beyond this a picture is no longer a window's.
inline constexpr int kLargestClientSide = 100000;

struct SavedView {
    fractal::View view = fractal::ButtonView();
    int clientWidth = 0;
    int clientHeight = 0;
};

// A saved view's chunks are missing or malformed; what() names the chunk and what is wrong.
class SavedViewError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[nodiscard]] std::vector<TextChunk> ViewChunks(const SavedView& saved);

// Throws SavedViewError.
[[nodiscard]] SavedView ViewOfChunks(std::span<const TextChunk> chunks);

// Each throws ViewTextError (view_text.h) saying what is wrong, without the text:
// "X,Y", each a view number;
[[nodiscard]] std::pair<fractal::ViewNumber, fractal::ViewNumber> ReadOrigin(std::string_view text);
// a positive view number;
[[nodiscard]] fractal::ViewNumber ReadScale(std::string_view text);
// a whole number of steps, fractal::kMinStepCap to kMaxStepCap;
[[nodiscard]] int ReadSteps(std::string_view text);
// a whole number of pixels, 1 to kLargestClientSide; which names the side.
[[nodiscard]] int ReadSide(std::string_view text, std::string_view which);

} // namespace pngfile
