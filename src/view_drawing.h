// SPDX-License-Identifier: MIT
// Drawing a view into the paint box. A view as quick as the button's (a step cap of at most its
// 30) is drawn before Draw returns; any other is computed on a thread of its own in bands of rows,
// each band shown as it arrives through the application's queued calls, so the window keeps
// answering. A view of many steps shows a coarse preview of the whole picture before its bands. A
// new Draw, Abandon or the end of the ViewDrawing abandons a drawing in progress: its bands still
// on their way are dropped, and every drawing covers the whole paint area, so nothing of an
// abandoned one stays in the picture.
#pragma once

#include "fractal/view.h"
#include "toolkit/application.h"
#include "toolkit/paint_box.h"
#include "toolkit/pixel_image.h"

#include <functional>
#include <memory>
#include <string>

class ViewDrawing {
public:
    ViewDrawing(toolkit::TPaintBox& box, toolkit::TApplication& application);
    // Abandons a drawing in progress without waiting for its thread, which ends on its own.
    ~ViewDrawing();
    ViewDrawing(const ViewDrawing&) = delete;
    ViewDrawing& operator=(const ViewDrawing&) = delete;
    ViewDrawing(ViewDrawing&&) = delete;
    ViewDrawing& operator=(ViewDrawing&&) = delete;

    // The step caps drawn at once; above it a drawing can take longer than a frame.
    static constexpr int kQuickStepCap = 30;

    // The view's picture over the paint area, its grid centred at half the client size.
    void Draw(const fractal::View& view);
    // Stops the drawing in progress; what it drew so far stays until the next drawing.
    void Abandon();
    [[nodiscard]] bool Drawing() const { return drawing_; }
    // The share of the rows drawn so far, 0 .. 100.
    [[nodiscard]] int PercentDone() const;

    // Called after the preview and each band shown, on the event loop's thread.
    std::function<void()> OnProgress;

    // The part of the paint area that the client area shows, as it shows it.
    [[nodiscard]] toolkit::PixelImage Shown() const;
    // picture (as Shown gave it) moved by (dx, dy) pixels, black where it leaves nothing: what
    // the paint area shows while the pointer drags it.
    void ShowMoved(const toolkit::PixelImage& picture, int dx, int dy);

private:
    struct Shared;
    struct Band;

    void Present(const Band& band);
    // Queues call on the owner's event loop, unless the owner has gone.
    template <class Call> static void Post(const std::shared_ptr<Shared>& shared, Call&& call);
    // Queues the band's showing, dropped if the drawing of that generation has been abandoned.
    static void PostBand(const std::shared_ptr<Shared>& shared, unsigned generation,
                         std::shared_ptr<const Band> band);

    toolkit::TPaintBox& box_;
    toolkit::TApplication& application_;
    std::shared_ptr<Shared> shared_;
    unsigned generation_ = 0;
    bool drawing_ = false;
    int rowsTotal_ = 0;
    int rowsDone_ = 0;
};

// The view in a line short enough for the status: scale, origin and steps.
[[nodiscard]] std::string ViewStatus(const fractal::View& view);
