// SPDX-License-Identifier: MIT
#include "toolkit/drawn/drawn_label.h"

#include "toolkit/drawn/text_renderer.h"
#include "toolkit/label.h"
#include "toolkit/surface.h"

namespace toolkit {

// Paints a label in coordinates of its own, starting at (0, 0), while DeviceRect tells where it
// lies on the form.
DrawnLabel::DrawnLabel(TLabel& label, Surface& surface, const TextRenderer& text)
    : label_(label), surface_(surface), text_(text)
{}

Rect DrawnLabel::DeviceRect() const
{
    return label_.BoundsRect();
}

void DrawnLabel::Paint()
{
    const Rect bounds{0, 0, label_.Width(), label_.Height()};
    if (bounds.IsEmpty()) {
        return;
    }
    // Filling the whole area first wipes out the former caption, so an empty caption leaves just
    // the background.
    canvas_.Brush.Color = ToColor(surface_.Background());
    canvas_.FillRect(bounds);
    if (!label_.Caption().empty()) {
        text_.Draw(canvas_, bounds, 0, text_.Ascent(), label_.Caption(), clBlack);
    }
}

} // namespace toolkit
