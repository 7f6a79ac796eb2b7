// SPDX-License-Identifier: MIT
// The explorer's inputs and what each does to a view, worked out here in long double one
// operation at a time, and the picture that a view gives: what the in-memory window and the
// real windows are compared with.
#pragma once

#include "fractal/extended_precision.h"
#include "fractal/step_cap.h"
#include "image.h"
#include "toolkit/input.h"
#include "view_reference.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#if BURNING_SHIP_HARDWARE_EXTENDED

namespace explorer_model {

struct ModelView {
    long double scale = 0.005L;
    long double originX = -0.2L;
    long double originY = -0.3L;
    int steps = 30;
};

// One input and what it does to the model's view.
struct Action {
    enum Kind { Wheel, Drag, Key, Char, Menu } kind;
    int a = 0; // wheel: notches (+ away); drag: from x; key: code; char: character; menu: item
    int b = 0; // paint-area pixel x, y of the wheel; drag: from y, to x, to y; menu: kByMenuKey
    int c = 0;
    int d = 0;
};

// A menu opened by the Menu key, not by the right button.
inline constexpr int kByMenuKey = 1;

struct Sequence {
    const char* name;
    std::vector<Action> actions;
};

inline void PrintTo(const Sequence& sequence, std::ostream* out)
{
    *out << sequence.name;
}

// The grid centre: half the client size, where the button puts it.
struct GridCentre {
    int x;
    int y;
};

inline void Zoom(ModelView& view, bool in, int gx, int gy)
{
    const long double next = in ? view.scale / 2 : view.scale * 2;
    const long double change = view.scale - next;
    view.originX = view.originX + gx * change;
    view.originY = view.originY + gy * change;
    view.scale = next;
}

inline void Drag(ModelView& view, int dx, int dy)
{
    view.originX = view.originX - dx * view.scale;
    view.originY = view.originY - dy * view.scale;
}

// The menu's items in order: zoom in, zoom out, more steps, fewer steps, the button's view.
inline void Apply(ModelView& view, const Action& action, GridCentre centre)
{
    const fractal::ExtendedPrecision precision;
    switch (action.kind) {
    case Action::Wheel:
        for (int i = 0; i < std::abs(action.a); ++i) {
            Zoom(view, action.a > 0, action.b - centre.x, action.c - centre.y);
        }
        break;
    case Action::Drag:
        Drag(view, action.c - action.a, action.d - action.b);
        break;
    case Action::Key:
        if (action.a == toolkit::vkHome || action.a == toolkit::vkReturn) {
            view = {};
        } else {
            const int dx = action.a == toolkit::vkRight  ? -64
                           : action.a == toolkit::vkLeft ? 64
                                                         : 0;
            const int dy = action.a == toolkit::vkDown ? -64 : action.a == toolkit::vkUp ? 64 : 0;
            Drag(view, dx, dy);
        }
        break;
    case Action::Char:
    case Action::Menu: {
        const int item = action.kind == Action::Menu ? action.a
                         : action.a == '+'           ? 0
                         : action.a == '-'           ? 1
                         : action.a == ']'           ? 2
                                                     : 3;
        if (item <= 1) {
            Zoom(view, item == 0, 0, 0);
        } else if (item == 2) {
            view.steps = std::min(view.steps * 2, fractal::kMaxStepCap);
        } else if (item == 3) {
            view.steps = std::max(view.steps / 2, fractal::kMinStepCap);
        } else {
            view = {};
        }
        break;
    }
    }
}

inline ModelView ViewAfter(const std::vector<Action>& actions, GridCentre centre)
{
    ModelView view;
    for (const Action& action : actions) {
        Apply(view, action, centre);
    }
    return view;
}

// The paint area of width x height pixels for the model's view, its pixel (x, y) at grid offset
// (x - centre.x, y - centre.y).
inline Image ExpectedPicture(const ModelView& view, int width, int height, GridCentre centre)
{
    const fractal::ExtendedPrecision precision;
    Image image{width, height, {}};
    image.pixels.reserve(Area(width, height));
    for (int y = 0; y < height; ++y) {
        const auto cy = static_cast<double>((y - centre.y) * view.scale + view.originY);
        for (int x = 0; x < width; ++x) {
            const auto cx = static_cast<double>((x - centre.x) * view.scale + view.originX);
            const int k = view_reference::ModelCount(cx, cy, view.steps);
            image.pixels.push_back(k < view.steps ? static_cast<std::uint32_t>(k * 50 % 256) << 16U
                                                  : 0U);
        }
    }
    return image;
}

} // namespace explorer_model

#endif
