// SPDX-License-Identifier: MIT
// The toolkit-drawn controls of one form: routes pointer and key input to them, moves the keyboard
// focus among them and paints them. Back ends without native controls hold one per window.
#pragma once

#include "toolkit/drawn/drawn_button.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace toolkit {

class TForm;

class DrawnControls {
public:
    DrawnControls(TForm& form, const TextRenderer& text);

    [[nodiscard]] const std::vector<std::unique_ptr<DrawnButton>>& Buttons() const
    {
        return buttons_;
    }
    // The button that holds the keyboard focus: the first in tab order, from the start.
    [[nodiscard]] DrawnButton* FocusedButton() const;

    void PaintAll() const;
    void PointerMoved(int x, int y);
    void PointerPressed(int x, int y);
    void PointerReleased(int x, int y);
    void PointerLeft();
    void KeyPressed(Key key);
    void KeyReleased(Key key);
    // The window gained or lost the keyboard focus.
    void WindowFocusChanged(bool focused);

private:
    void MoveFocus(std::size_t to);

    std::vector<std::unique_ptr<DrawnButton>> buttons_;
    std::size_t focus_ = 0;
    bool windowFocused_ = true;
};

} // namespace toolkit
