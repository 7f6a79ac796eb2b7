// SPDX-License-Identifier: MIT
// Painting and input handling of a toolkit-drawn push button in a flat modern look.
#include "toolkit/drawn/drawn_button.h"

#include "toolkit/button.h"
#include "toolkit/drawn/text_renderer.h"

#include <string>

namespace toolkit {

namespace {

struct LookColors {
    TColor face;
    TColor border;
};

constexpr TColor kFocusBlue = RGBToColor(0, 120, 215);
constexpr TColor kCaption = clBlack;
constexpr TColor kFocusDots = clBlack;

LookColors ColorsOf(ButtonLook look)
{
    switch (look) {
    case ButtonLook::Hover:
        return {RGBToColor(229, 241, 251), kFocusBlue};
    case ButtonLook::Pressed:
        return {RGBToColor(204, 228, 247), RGBToColor(0, 84, 153)};
    case ButtonLook::Normal:
        break;
    }
    return {RGBToColor(225, 225, 225), RGBToColor(173, 173, 173)};
}

Rect Inset(const Rect& rect, int by)
{
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

// Every other pixel along the rectangle's edge, the dots aligned to its top-left corner.
void DrawDottedFrame(TCanvas& canvas, const Rect& rect, TColor color)
{
    if (rect.IsEmpty()) {
        return;
    }
    const auto dot = [&](int x, int y) {
        if ((x - rect.left + y - rect.top) % 2 == 0) {
            canvas.SetPixel(x, y, color);
        }
    };
    for (int x = rect.left; x < rect.right; ++x) {
        dot(x, rect.top);
        dot(x, rect.bottom - 1);
    }
    for (int y = rect.top; y < rect.bottom; ++y) {
        dot(rect.left, y);
        dot(rect.right - 1, y);
    }
}

} // namespace

DrawnButton::DrawnButton(TButton& button, Surface& surface, const TextRenderer& text)
    : button_(button), surface_(surface), text_(text)
{}

ButtonLook DrawnButton::Look() const
{
    if (keyDown_ || (pointerDown_ && hover_)) {
        return ButtonLook::Pressed;
    }
    // While a press that began here is held outside, the button shows it would not click.
    return hover_ && !pointerDown_ ? ButtonLook::Hover : ButtonLook::Normal;
}

Rect DrawnButton::DeviceRect() const
{
    return button_.BoundsRect();
}

void DrawnButton::Paint()
{
    const Rect bounds{0, 0, button_.Width(), button_.Height()};
    if (bounds.IsEmpty()) {
        return;
    }
    const LookColors colors = ColorsOf(Look());
    // A focused button at rest still shows its focus as a 2 px blue border.
    const bool blueOuter = focused_ && Look() == ButtonLook::Normal;
    canvas_.Brush.Color = blueOuter ? kFocusBlue : colors.border;
    canvas_.FillRect(bounds);
    const int borderWidth = focused_ ? 2 : 1;
    if (focused_) {
        canvas_.Brush.Color = kFocusBlue;
        canvas_.FillRect(Inset(bounds, 1));
    }
    const Rect inside = Inset(bounds, borderWidth);
    canvas_.Brush.Color = colors.face;
    canvas_.FillRect(inside);
    if (focused_) {
        DrawDottedFrame(canvas_, Inset(bounds, 3), kFocusDots);
    }
    PaintCaption(inside);
}

void DrawnButton::PaintCaption(const Rect& clip)
{
    const std::string& caption = button_.Caption();
    if (caption.empty() || clip.IsEmpty()) {
        return;
    }
    const int x = (button_.Width() - text_.MeasureWidth(caption)) / 2;
    const int baseline = (button_.Height() + text_.Ascent() - text_.Descent()) / 2;
    text_.Draw(canvas_, clip, x, baseline, caption, kCaption);
}

void DrawnButton::PointerMoved(int x, int y)
{
    Update(Over(x, y), pointerDown_, keyDown_);
}

void DrawnButton::PointerPressed(int x, int y)
{
    const bool over = Over(x, y);
    if (over) {
        button_.Pressed();
    }
    Update(over, pointerDown_ || over, keyDown_);
}

void DrawnButton::PointerReleased(int x, int y)
{
    const bool over = Over(x, y);
    const bool clicks = pointerDown_ && over;
    Update(over, false, keyDown_);
    if (clicks) {
        Click();
    }
}

void DrawnButton::PointerLeft()
{
    Update(false, pointerDown_, keyDown_);
}

void DrawnButton::KeyPressed(Key key)
{
    if (key == Key::Space) {
        if (!keyDown_) {
            button_.Pressed();
        }
        Update(hover_, pointerDown_, true);
    } else if (key == Key::Enter) {
        Click();
    }
}

void DrawnButton::KeyReleased(Key key)
{
    if (key != Key::Space || !keyDown_) {
        return;
    }
    Update(hover_, pointerDown_, false);
    Click();
}

void DrawnButton::SetFocused(bool focused)
{
    if (focused == focused_) {
        return;
    }
    focused_ = focused;
    // Space held while the focus goes elsewhere no longer clicks.
    keyDown_ = keyDown_ && focused;
    Paint();
}

bool DrawnButton::Over(int x, int y) const
{
    return button_.BoundsRect().Contains(x, y);
}

void DrawnButton::Update(bool hover, bool pointerDown, bool keyDown)
{
    const ButtonLook before = Look();
    hover_ = hover;
    pointerDown_ = pointerDown;
    keyDown_ = keyDown;
    if (Look() != before) {
        Paint();
    }
}

// The new look is already on the surface: the handler may run long before the window is shown.
void DrawnButton::Click()
{
    button_.Click();
}

} // namespace toolkit
