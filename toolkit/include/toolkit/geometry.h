// SPDX-License-Identifier: MIT
// Points and half-open rectangles in pixels.
#pragma once

#include <algorithm>
#include <array>

namespace toolkit {

struct Point {
    int x = 0;
    int y = 0;
};

// Covers columns left .. right - 1 and rows top .. bottom - 1.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    [[nodiscard]] bool IsEmpty() const { return right <= left || bottom <= top; }
    [[nodiscard]] bool Contains(int x, int y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }
    [[nodiscard]] int Width() const { return right - left; }
    [[nodiscard]] int Height() const { return bottom - top; }
    [[nodiscard]] Rect Offset(int dx, int dy) const
    {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    [[nodiscard]] Rect Intersect(const Rect& other) const
    {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    // The smallest rectangle holding both; an empty rectangle adds nothing.
    [[nodiscard]] Rect Union(const Rect& other) const
    {
        if (IsEmpty()) {
            return other;
        }
        if (other.IsEmpty()) {
            return *this;
        }
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    bool operator==(const Rect&) const = default;
    // The parts of this rectangle outside inner, none overlapping another: above, below, left and
    // right of it; some may be empty.
    [[nodiscard]] std::array<Rect, 4> Outside(const Rect& inner) const
    {
        const Rect in = Intersect(inner);
        if (in.IsEmpty()) {
            return {*this, Rect{}, Rect{}, Rect{}};
        }
        return {Rect{left, top, right, in.top}, Rect{left, in.bottom, right, bottom},
                Rect{left, in.top, in.left, in.bottom}, Rect{in.right, in.top, right, in.bottom}};
    }
};

} // namespace toolkit
