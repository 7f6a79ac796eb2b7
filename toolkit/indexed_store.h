// SPDX-License-Identifier: MIT
// The stores of indexed rows: counts to colours at memory speed where the CPU has byte shuffles.
#pragma once

#include "toolkit/canvas.h"

#include <cstddef>
#include <cstdint>

namespace toolkit {

// out[i] = colors[in[i]] for each i < size, except where that is IndexedColors::Keep(): there
// out[i] stays as it is.
void StoreIndexed(const std::uint8_t* in, std::size_t size, const IndexedColors& colors,
                  Pixel* out);

} // namespace toolkit
