// SPDX-License-Identifier: MIT
// An image in a shared memory segment that the X server reads directly (MIT-SHM): the surface's
// pixels reach the window without travelling through the connection. Only for the back end's
// own sources: it brings in Xlib.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "toolkit/geometry.h"

#include <deque>
#include <memory>
#include <vector>

namespace toolkit {

class SharedImage {
public:
    // Whether images can be shared with this display at all: the server has MIT-SHM and is
    // reached through a local socket, so that a segment's id means the same to both.
    [[nodiscard]] static bool Offered(Display* display);

    // An image of the visual's format, width x rows, in a new segment the server has attached;
    // null when the segment cannot be had or the server cannot attach it.
    [[nodiscard]] static std::unique_ptr<SharedImage> Create(Display* display, Visual* visual,
                                                             int depth, int width, int rows);
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
    SharedImage(SharedImage&&) = delete;
    SharedImage& operator=(SharedImage&&) = delete;

    [[nodiscard]] int Width() const { return image_->width; }
    [[nodiscard]] int Rows() const { return image_->height; }
    // The image to write into; call WaitUntilRead first for the part written, as the server may
    // still be reading it.
    [[nodiscard]] XImage& Image() { return *image_; }

    // Puts width x rows of the image from (column, row) at (x, y) in the drawable. The server
    // reads them after the request, not during it: that part of the image is busy until it
    // reports the put complete.
    void Put(Drawable drawable, GC gc, int column, int row, int x, int y, unsigned width,
             unsigned rows);
    // Waits until the server has read every put that reads this part of the image, if it may
    // not have yet; puts of other parts go on. False once a put has failed or the server has
    // not reported one within a bounded time: the image is no longer to be used.
    [[nodiscard]] bool WaitUntilRead(const Rect& part);
    // Takes note of the server's report that a put is complete; false for any other event.
    bool TakeCompletion(const XEvent& event);
    // Whether a put is known to have failed: the server answered a later request first.
    [[nodiscard]] bool Failed() const { return failed_; }
    // Where in the drawable the puts not known to be read were to show.
    [[nodiscard]] std::vector<Rect> Unread() const;

private:
    explicit SharedImage(Display* display);
    [[nodiscard]] bool Attach(Visual* visual, int depth, int width, int rows);
    [[nodiscard]] bool ServerAttached();
    // Marks the segment for removal: the kernel frees it once no process has it attached.
    void Remove();
    // Takes the server's report of the put of this request; the puts before it that it did not
    // report failed.
    void Complete(unsigned long serial);
    // The oldest put under way is known to have failed: the server has handled its request,
    // and no completion for it is queued.
    [[nodiscard]] bool OldestRefused() const;

    struct Reading {
        Rect part;                // of the image
        Rect shown;               // in the drawable
        unsigned long serial = 0; // of the put's request
    };

    Display* display_;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    int completionType_;
    bool removed_ = false;
    bool attached_ = false;
    bool failed_ = false;
    // The puts not yet reported complete, oldest first: the server handles requests in order,
    // so their reports come in this order.
    std::deque<Reading> reading_;
};

} // namespace toolkit
