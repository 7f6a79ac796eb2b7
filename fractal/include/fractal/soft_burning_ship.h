// SPDX-License-Identifier: MIT
// The picture's definition (burning_ship.h) computed in software extended arithmetic, operation
// for operation: the exact path where there is no 80-bit type, and its check against one.
#pragma once

namespace fractal {

[[nodiscard]] double SoftPlaneX(int x);
[[nodiscard]] double SoftPlaneY(int y);
[[nodiscard]] int SoftEscapeCountAt(double cx, double cy);

} // namespace fractal
