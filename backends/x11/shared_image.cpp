// SPDX-License-Identifier: MIT
// The segment's whole life: made, attached by both sides, marked for removal as early as the
// system allows, so that however the program or the server ends, the kernel frees it.
#include "shared_image.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace toolkit {

namespace {

// The attach request under way, and whether the server refused it. Xlib's error handler takes
// no data of its own, hence these; only the thread that owns the display makes images.
unsigned long attachSerial = 0;
bool attachRefused = false;
XErrorHandler otherErrors = nullptr;

int OnAttachError(Display* display, XErrorEvent* error)
{
    if (error->serial == attachSerial) {
        attachRefused = true;
        return 0;
    }
    return otherErrors != nullptr ? otherErrors(display, error) : 0;
}

struct Completion {
    int type;
    ShmSeg segment;
};

// Xlib's predicate type: the data is not const.
Bool IsCompletion(Display* /*display*/, XEvent* event,
                  XPointer wanted) // NOLINT(readability-non-const-parameter)
{
    const auto& completion = *reinterpret_cast<const Completion*>(wanted);
    return event->type == completion.type &&
                   reinterpret_cast<const XShmCompletionEvent*>(event)->shmseg == completion.segment
               ? True
               : False;
}

// A server reads an image in milliseconds; one that has not reported a put in this long has lost
// it or stopped, and the image goes no further with it.
constexpr std::chrono::milliseconds kReadTimeout{2000};

} // namespace

bool SharedImage::Offered(Display* display)
{
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    if (XShmQueryVersion(display, &major, &minor, &pixmaps) == False) {
        return false;
    }
    // Over TCP the server may be another machine (a forwarded connection looks local), where the
    // same segment id names other memory or none.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return getsockname(XConnectionNumber(display), reinterpret_cast<sockaddr*>(&address),
                       &length) == 0 &&
           address.ss_family == AF_UNIX;
}

std::unique_ptr<SharedImage> SharedImage::Create(Display* display, Visual* visual, int depth,
                                                 int width, int rows)
{
    if (width <= 0 || rows <= 0) {
        return nullptr;
    }
    // The segment info must stay where the image's header points at it: it lives in the object.
    std::unique_ptr<SharedImage> shared(new SharedImage(display));
    return shared->Attach(visual, depth, width, rows) ? std::move(shared) : nullptr;
}

SharedImage::SharedImage(Display* display)
    : display_(display), completionType_(XShmGetEventBase(display) + ShmCompletion)
{
    segment_.shmid = -1;
    segment_.shmaddr = nullptr;
}

bool SharedImage::Attach(Visual* visual, int depth, int width, int rows)
{
    image_ = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                             &segment_, static_cast<unsigned>(width), static_cast<unsigned>(rows));
    if (image_ == nullptr) {
        return false;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(rows);
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        return false;
    }
    void* address = shmat(segment_.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) { // NOLINT(performance-no-int-to-ptr)
        Remove();
        return false;
    }
    segment_.shmaddr = static_cast<char*>(address);
    image_->data = segment_.shmaddr;
    segment_.readOnly = True;
#ifdef __linux__
    // Linux lets the server attach a segment already marked for removal, so no moment is left
    // in which a lost server or a killed program would leave it behind.
    Remove();
#endif
    const bool attached = ServerAttached();
#ifndef __linux__
    // Elsewhere the server must attach it first; from here on the kernel frees it all the same.
    Remove();
#endif
    return attached;
}

// A remote server, or one that may not read this user's memory, refuses the attach with an
// error, which only a round trip brings back.
bool SharedImage::ServerAttached()
{
    attachRefused = false;
    otherErrors = XSetErrorHandler(OnAttachError);
    attachSerial = XNextRequest(display_);
    const bool sent = XShmAttach(display_, &segment_) != False;
    XSync(display_, False);
    XSetErrorHandler(otherErrors);
    otherErrors = nullptr;
    attached_ = sent && !attachRefused;
    return attached_;
}

void SharedImage::Remove()
{
    if (segment_.shmid >= 0 && !removed_) {
        (void)shmctl(segment_.shmid, IPC_RMID, nullptr);
        removed_ = true;
    }
}

// The server handles requests in order, so its detach follows every put already made: the
// pixels need not have been read yet.
SharedImage::~SharedImage()
{
    if (attached_) {
        XShmDetach(display_, &segment_);
    }
    if (segment_.shmaddr != nullptr) {
        (void)shmdt(segment_.shmaddr);
    }
    Remove();
    if (image_ != nullptr) {
        // The data is the segment's, not Xlib's to free.
        image_->data = nullptr;
        XDestroyImage(image_);
    }
}

void SharedImage::Put(Drawable drawable, GC gc, int column, int row, int x, int y, unsigned width,
                      unsigned rows)
{
    const unsigned long serial = XNextRequest(display_);
    XShmPutImage(display_, drawable, gc, image_, column, row, x, y, width, rows, True);
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(rows);
    reading_.push_back({{column, row, column + w, row + h}, {x, y, x + w, y + h}, serial});
}

// A refused put is reported by an error, which the display's handler takes, and no completion:
// the one sign here is that the server has answered its request without one. Every wait is
// bounded, so that a server that never answers does not stop the program.
bool SharedImage::WaitUntilRead(const Rect& part)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kReadTimeout;
    Completion wanted{completionType_, segment_.shmseg};
    const auto overlaps = [&part](const Reading& read) {
        return !read.part.Intersect(part).IsEmpty();
    };
    while (!failed_ && std::any_of(reading_.begin(), reading_.end(), overlaps)) {
        // Reads what the server has sent, and flushes the puts still buffered.
        XEvent event{};
        if (XCheckIfEvent(display_, &event, IsCompletion, reinterpret_cast<XPointer>(&wanted)) !=
            False) {
            Complete(event.xany.serial);
            continue;
        }
        if (OldestRefused()) {
            failed_ = true;
            break;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            failed_ = true;
            break;
        }
        pollfd connection{XConnectionNumber(display_), POLLIN, 0};
        (void)poll(&connection, 1, static_cast<int>(left));
    }
    return !failed_;
}

bool SharedImage::TakeCompletion(const XEvent& event)
{
    if (event.type != completionType_ ||
        reinterpret_cast<const XShmCompletionEvent&>(event).shmseg != segment_.shmseg) {
        return false;
    }
    Complete(event.xany.serial);
    return true;
}

void SharedImage::Complete(unsigned long serial)
{
    while (!reading_.empty() && reading_.front().serial <= serial) {
        failed_ = failed_ || reading_.front().serial != serial;
        reading_.pop_front();
    }
}

bool SharedImage::OldestRefused() const
{
    return !reading_.empty() && XLastKnownRequestProcessed(display_) >= reading_.front().serial;
}

std::vector<Rect> SharedImage::Unread() const
{
    std::vector<Rect> shown;
    shown.reserve(reading_.size());
    for (const Reading& read : reading_) {
        shown.push_back(read.shown);
    }
    return shown;
}

} // namespace toolkit
