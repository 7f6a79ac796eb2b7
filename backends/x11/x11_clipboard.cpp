// SPDX-License-Identifier: MIT
// The CLIPBOARD selection: taking it, answering the requests for TARGETS, TIMESTAMP and
// image/png, and sending a picture too large for one request in pieces, each when the requestor
// has deleted the last.
#include "x11_clipboard.h"

#include "pngfile/png_writer.h"
#include "toolkit/widget_set.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <exception>
#include <span>
#include <string>

namespace toolkit {

namespace {

// The PNG file of a picture, or an empty one when it cannot be made (a picture of no pixels).
std::vector<std::uint8_t> EncodedPng(const PixelImage& image)
{
    std::vector<std::uint8_t> file;
    pngfile::RowWriter writer(
        image.width, image.height, pngfile::Channels::Rgb,
        [&file](std::span<const std::uint8_t> bytes) {
            file.insert(file.end(), bytes.begin(), bytes.end());
        },
        6);
    const auto width = static_cast<std::size_t>(image.width);
    for (int y = 0; y < image.height; ++y) {
        writer.WriteRow(std::span<const Pixel>(image.pixels)
                            .subspan(static_cast<std::size_t>(y) * width, width));
    }
    writer.Finish();
    return file;
}

// A property change carries its data in a request of at most the server's core limit; the
// request's own fields take 24 bytes of it, and a margin is kept as other clients keep one.
std::size_t PieceBytesOf(Display* display)
{
    const auto limit = static_cast<std::size_t>(XMaxRequestSize(display)) * 4;
    return limit - 100;
}

} // namespace

X11Clipboard::X11Clipboard(Display* display, WidgetSet& warnings)
    : display_(display), warnings_(warnings),
      window_(XCreateSimpleWindow(display, XDefaultRootWindow(display), -1, -1, 1, 1, 0, 0, 0)),
      selection_(XInternAtom(display, "CLIPBOARD", False)),
      targets_(XInternAtom(display, "TARGETS", False)),
      timestamp_(XInternAtom(display, "TIMESTAMP", False)),
      png_(XInternAtom(display, "image/png", False)), incr_(XInternAtom(display, "INCR", False)),
      pieceBytes_(PieceBytesOf(display))
{}

X11Clipboard::~X11Clipboard()
{
    XDestroyWindow(display_, window_);
}

void X11Clipboard::Own(const PixelImage& image, unsigned long time)
{
    try {
        data_ = std::make_shared<const std::vector<std::uint8_t>>(EncodedPng(image));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        data_.reset();
        warnings_.ShowWarning(std::string("the picture cannot go to the clipboard: ") +
                              error.what());
        return;
    }
    XSetSelectionOwner(display_, selection_, window_, time);
    if (XGetSelectionOwner(display_, selection_) != window_) {
        data_.reset();
        warnings_.ShowWarning("the X server did not give the clipboard to the program");
        return;
    }
    ownedSince_ = time;
}

bool X11Clipboard::HandleEvent(XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != window_) {
            return false;
        }
        OnRequest(event);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != window_) {
            return false;
        }
        // Another client took the selection: its picture is the clipboard's now.
        if (event.xselectionclear.selection == selection_) {
            Disown();
        }
        return true;
    case PropertyNotify:
        if (!Transferring(event.xproperty.window)) {
            return false;
        }
        if (event.xproperty.state == PropertyDelete) {
            OnPropertyDeleted(event);
        }
        return true;
    case DestroyNotify:
        if (!Transferring(event.xdestroywindow.window)) {
            return false;
        }
        OnRequestorGone(event.xdestroywindow.window);
        return true;
    default:
        return false;
    }
}

// A requestor that names no property is an old one: the target's name is the property then.
void X11Clipboard::OnRequest(const XEvent& event)
{
    const XSelectionRequestEvent& request = event.xselectionrequest;
    const Atom property = request.property != None ? request.property : request.target;
    XEvent reply{};
    XSelectionEvent& notify = reply.xselection;
    notify.type = SelectionNotify;
    notify.display = display_;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.time = request.time;
    const bool ours = request.selection == selection_ && data_ != nullptr;
    notify.property = ours && Answer(request.requestor, request.target, property) ? property : None;
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
}

bool X11Clipboard::Answer(unsigned long requestor, unsigned long target, unsigned long property)
{
    if (target == targets_) {
        // Format 32 properties are arrays of long in Xlib.
        const std::array<Atom, 3> offered{targets_, timestamp_, png_};
        XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()),
                        static_cast<int>(offered.size()));
        return true;
    }
    if (target == timestamp_) {
        const long since = static_cast<long>(ownedSince_);
        XChangeProperty(display_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&since), 1);
        return true;
    }
    if (target != png_) {
        return false;
    }
    const std::vector<std::uint8_t>& data = *data_;
    if (data.size() <= pieceBytes_) {
        XChangeProperty(display_, requestor, property, png_, 8, PropModeReplace, data.data(),
                        static_cast<int>(data.size()));
        return true;
    }
    // The requestor deletes the property to ask for each piece: watched before it is told, so
    // that no deletion goes unseen.
    XSelectInput(display_, requestor, PropertyChangeMask | StructureNotifyMask);
    const long size = static_cast<long>(data.size());
    XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers_.push_back({requestor, property, data_, 0});
    return true;
}

// Each deletion asks for the next piece; a piece of none ends the transfer.
void X11Clipboard::OnPropertyDeleted(const XEvent& event)
{
    const XPropertyEvent& deleted = event.xproperty;
    const auto found = std::ranges::find_if(transfers_, [&](const Transfer& transfer) {
        return transfer.requestor == deleted.window && transfer.property == deleted.atom;
    });
    if (found == transfers_.end()) {
        return;
    }
    const std::vector<std::uint8_t>& data = *found->data;
    const std::size_t piece = std::min(pieceBytes_, data.size() - found->sent);
    XChangeProperty(display_, found->requestor, found->property, png_, 8, PropModeReplace,
                    data.data() + found->sent, static_cast<int>(piece));
    found->sent += piece;
    if (piece == 0) {
        const Window requestor = found->requestor;
        transfers_.erase(found);
        Unwatch(requestor);
    }
}

void X11Clipboard::OnRequestorGone(unsigned long window)
{
    std::erase_if(transfers_,
                  [window](const Transfer& transfer) { return transfer.requestor == window; });
}

bool X11Clipboard::Transferring(unsigned long requestor) const
{
    return std::ranges::any_of(transfers_, [requestor](const Transfer& transfer) {
        return transfer.requestor == requestor;
    });
}

void X11Clipboard::Unwatch(unsigned long requestor)
{
    if (!Transferring(requestor)) {
        XSelectInput(display_, requestor, NoEventMask);
    }
}

// Transfers under way go on with the picture they began with.
void X11Clipboard::Disown()
{
    data_.reset();
}

} // namespace toolkit
