// SPDX-License-Identifier: MIT
// What a window's visual makes of the picture's colours, for comparing captures on servers whose
// default visual is not 24-bit TrueColor.
#pragma once

#include "image.h"

#include <cstdint>
#include <vector>

// What a window's visual makes of a 0x00RRGGBB colour: the pixel value it stores.
class VisualModel {
public:
    // Asks the server about the window's visual on a connection of its own.
    explicit VisualModel(unsigned long window);

    [[nodiscard]] std::uint32_t Of(std::uint32_t rgb) const;
    [[nodiscard]] Image Of(const Image& image) const;

private:
    // Each channel to the nearest level of its mask's bits, in place.
    [[nodiscard]] std::uint32_t Masked(const std::vector<unsigned>& channels) const;
    // The index of the first entry at the least distance.
    [[nodiscard]] std::uint32_t Nearest(const std::vector<unsigned>& channels) const;

    bool masked_ = true;
    std::vector<unsigned long> masks_;
    std::vector<std::vector<unsigned>> palette_;
};

// How many pixels differ; more than all of them when the sizes differ.
int Mismatches(const Image& shown, const Image& expected);
