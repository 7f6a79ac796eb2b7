// SPDX-License-Identifier: MIT
// TControl: a component placed on a form at a position and size in client pixels.
#pragma once

#include "toolkit/component.h"
#include "toolkit/geometry.h"

namespace toolkit {

class TForm;

class TControl : public TComponent {
public:
    using TComponent::TComponent;
    ~TControl() override;

    [[nodiscard]] int Left() const { return left_; }
    [[nodiscard]] int Top() const { return top_; }
    [[nodiscard]] int Width() const { return width_; }
    [[nodiscard]] int Height() const { return height_; }
    [[nodiscard]] Rect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    void SetLeft(int left) { Place(left_, left); }
    void SetTop(int top) { Place(top_, top); }
    void SetWidth(int width) { Place(width_, width); }
    void SetHeight(int height) { Place(height_, height); }

    [[nodiscard]] TForm* Parent() const { return parent_; }
    void SetParent(TForm* parent);

private:
    // Sets one of the bounds and tells the form, whose surface holds the controls' area.
    void Place(int& bound, int value);

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TForm* parent_ = nullptr;
};

} // namespace toolkit
