// SPDX-License-Identifier: MIT
// A push button that the toolkit draws on the form's surface, for window systems without native
// buttons. It follows the usual rules: a pointer press and release over it clicks it; Space presses
// it and clicks on release; Enter clicks at once.
#pragma once

#include "toolkit/geometry.h"

namespace toolkit {

class Surface;
class TButton;
class TextRenderer;

enum class Key { Space, Enter, Tab, Other };

enum class ButtonLook { Normal, Hover, Pressed };

class DrawnButton {
public:
    DrawnButton(TButton& button, Surface& surface, const TextRenderer& text);

    [[nodiscard]] TButton& Button() const { return button_; }
    [[nodiscard]] ButtonLook Look() const;
    [[nodiscard]] bool Focused() const { return focused_; }

    void Paint() const;

    // Pointer positions are in client coordinates.
    void PointerMoved(int x, int y);
    void PointerPressed(int x, int y);
    void PointerReleased(int x, int y);
    void PointerLeft();
    void KeyPressed(Key key);
    void KeyReleased(Key key);
    void SetFocused(bool focused);

private:
    [[nodiscard]] bool Over(int x, int y) const;
    void PaintCaption(const Rect& clip) const;
    // Repaints when the look changed since the state was last shown.
    void Update(bool hover, bool pointerDown, bool keyDown);
    void Click();

    TButton& button_;
    Surface& surface_;
    const TextRenderer& text_;
    bool hover_ = false;
    bool pointerDown_ = false;
    bool keyDown_ = false;
    bool focused_ = false;
};

} // namespace toolkit
