// SPDX-License-Identifier: MIT
// A push button that the toolkit draws on the form's surface, for window systems without native
// buttons. It follows the usual rules: a pointer press and release over it clicks it; Space presses
// it and clicks on release; Enter clicks at once. It paints through a canvas of its own bounds, as
// the program paints through its paint box's.
#pragma once

#include "toolkit/canvas.h"
#include "toolkit/geometry.h"

namespace toolkit {

class Surface;
class TButton;
class TextRenderer;

enum class Key { Space, Enter, Tab, Other };

enum class ButtonLook { Normal, Hover, Pressed };

class DrawnButton : private CanvasDevice {
public:
    DrawnButton(TButton& button, Surface& surface, const TextRenderer& text);

    [[nodiscard]] TButton& Button() const { return button_; }
    [[nodiscard]] ButtonLook Look() const;
    [[nodiscard]] bool Focused() const { return focused_; }

    void Paint();

    // Pointer positions are in client coordinates.
    void PointerMoved(int x, int y);
    void PointerPressed(int x, int y);
    void PointerReleased(int x, int y);
    void PointerLeft();
    void KeyPressed(Key key);
    void KeyReleased(Key key);
    void SetFocused(bool focused);

private:
    [[nodiscard]] Surface* DeviceSurface() const override { return &surface_; }
    [[nodiscard]] Rect DeviceRect() const override;
    [[nodiscard]] bool Over(int x, int y) const;
    // clip: the inside of the border, in the button's coordinates.
    void PaintCaption(const Rect& clip);
    // Repaints when the look changed since the state was last shown.
    void Update(bool hover, bool pointerDown, bool keyDown);
    void Click();

    TButton& button_;
    Surface& surface_;
    const TextRenderer& text_;
    TCanvas canvas_{*this};
    bool hover_ = false;
    bool pointerDown_ = false;
    bool keyDown_ = false;
    bool focused_ = false;
};

} // namespace toolkit
