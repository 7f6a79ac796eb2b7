// SPDX-License-Identifier: MIT
// Painting and input handling of a toolkit-drawn push button in a flat modern look.
#include "toolkit/drawn/drawn_button.h"

#include "toolkit/button.h"
#include "toolkit/drawn/text_renderer.h"
#include "toolkit/surface.h"

#include <cstdint>
#include <string>

namespace toolkit {

namespace {

constexpr Pixel Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return ToPixel(RGBToColor(red, green, blue));
}

struct LookColors {
    Pixel face;
    Pixel border;
};

constexpr Pixel kFocusBlue = Rgb(0, 120, 215);
constexpr Pixel kCaption = Rgb(0, 0, 0);
constexpr Pixel kFocusDots = Rgb(0, 0, 0);

LookColors ColorsOf(ButtonLook look)
{
    switch (look) {
    case ButtonLook::Hover:
        return {Rgb(229, 241, 251), kFocusBlue};
    case ButtonLook::Pressed:
        return {Rgb(204, 228, 247), Rgb(0, 84, 153)};
    case ButtonLook::Normal:
        break;
    }
    return {Rgb(225, 225, 225), Rgb(173, 173, 173)};
}

Rect Inset(const Rect& rect, int by)
{
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

// Every other pixel along the rectangle's edge, the dots aligned to its top-left corner.
void DrawDottedFrame(Surface& surface, const Rect& rect, Pixel pixel)
{
    if (rect.IsEmpty()) {
        return;
    }
    const auto dot = [&](int x, int y) {
        if ((x - rect.left + y - rect.top) % 2 == 0) {
            surface.SetPixel(x, y, pixel);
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

void DrawnButton::Paint() const
{
    const Rect bounds = button_.BoundsRect();
    if (bounds.IsEmpty()) {
        return;
    }
    const LookColors colors = ColorsOf(Look());
    // A focused button at rest still shows its focus as a 2 px blue border.
    const bool blueOuter = focused_ && Look() == ButtonLook::Normal;
    surface_.Fill(bounds, blueOuter ? kFocusBlue : colors.border);
    const int borderWidth = focused_ ? 2 : 1;
    if (focused_) {
        surface_.Fill(Inset(bounds, 1), kFocusBlue);
    }
    const Rect inside = Inset(bounds, borderWidth);
    surface_.Fill(inside, colors.face);
    if (focused_) {
        DrawDottedFrame(surface_, Inset(bounds, 3), kFocusDots);
    }
    PaintCaption(inside);
}

void DrawnButton::PaintCaption(const Rect& clip) const
{
    const std::string& caption = button_.Caption();
    if (caption.empty() || clip.IsEmpty()) {
        return;
    }
    const Rect bounds = button_.BoundsRect();
    const int x = bounds.left + (bounds.Width() - text_.MeasureWidth(caption)) / 2;
    const int baseline = bounds.top + (bounds.Height() + text_.Ascent() - text_.Descent()) / 2;
    text_.Draw(surface_, clip, x, baseline, caption, kCaption);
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
