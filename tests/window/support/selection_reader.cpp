// SPDX-License-Identifier: MIT
#include "selection_reader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// None has to be caught here: asking the server for its name is a protocol error, which Xlib's
// default handler answers by ending the process. TakeProperty passes None when the property does
// not exist.
std::string AtomName(Display* display, Atom atom)
{
    if (atom == None) {
        return "None";
    }
    char* name = XGetAtomName(display, atom);
    std::string text = name != nullptr ? name : "";
    XFree(name);
    return text;
}

} // namespace

SelectionReader::SelectionReader() : display_(XOpenDisplay(nullptr))
{
    if (display_ == nullptr) {
        throw std::runtime_error("the selection reader cannot open the display");
    }
    XSetWindowAttributes attributes{};
    // Pieces of an incremental answer are announced only by property changes, so these events are
    // selected from the window's creation on. The SelectionNotify answer needs no mask.
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(display_, XDefaultRootWindow(display_), 0, 0, 1, 1, 0, CopyFromParent,
                            InputOnly, CopyFromParent, CWEventMask, &attributes);
    // Every conversion uses this one property, so only one can be under way at a time.
    property_ = XInternAtom(display_, "SELECTION_READER", False);
}

SelectionReader::~SelectionReader()
{
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

bool SelectionReader::WaitForOwner(const char* selection, std::chrono::milliseconds timeout) const
{
    const Atom atom = XInternAtom(display_, selection, False);
    const auto deadline = Clock::now() + timeout;
    while (XGetSelectionOwner(display_, atom) == None) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::size_t SelectionReader::MaxRequestBytes() const
{
    // Xlib gives the size in units of four bytes: 65535 units are 262140 bytes.
    return static_cast<std::size_t>(XMaxRequestSize(display_)) * 4;
}

bool SelectionReader::NextEvent(void* event, Clock::time_point deadline)
{
    auto* next = static_cast<XEvent*>(event);
    // Xlib's own queue is checked before the socket: an event it has already read would not wake
    // poll. XPending also sends requests still waiting in the output buffer.
    while (XPending(display_) == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast drops fractions, so less than a whole millisecond left already counts as timed
        // out.
        if (left.count() <= 0) {
            return false;
        }
        // The result is not needed: after a timeout, a signal or part of an event, the loop looks
        // at the queue and the clock again.
        pollfd source{XConnectionNumber(display_), POLLIN, 0};
        (void)poll(&source, 1, static_cast<int>(left.count()));
    }
    XNextEvent(display_, next);
    return true;
}

void SelectionReader::TakeProperty(SelectionData& data)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    // Read whole, then deleted: the deletion is what asks the owner for the next piece.
    if (XGetWindowProperty(display_, window_, property_, 0, 0x1FFFFFFF, True, AnyPropertyType,
                           &type, &format, &count, &after, &value) != Success) {
        throw std::runtime_error("the selection's property cannot be read");
    }
    // Type and format are those of the latest piece, while bytes and items grow from call to call.
    data.type = AtomName(display_, type);
    data.format = format;
    if (format == 8) {
        data.bytes.insert(data.bytes.end(), value, value + count);
    } else if (format == 16) {
        // Going through unsigned short keeps the value: 0xFFFF becomes 65535 instead of being
        // sign-extended.
        const auto* shorts = reinterpret_cast<const short*>(value);
        for (unsigned long i = 0; i < count; ++i) {
            data.items.push_back(static_cast<unsigned short>(shorts[i]));
        }
    } else if (format == 32) {
        // Xlib hands over 32-bit items as longs, even where a long has 64 bits, so the array must
        // be stepped through by long.
        const auto* longs = reinterpret_cast<const unsigned long*>(value);
        data.items.insert(data.items.end(), longs, longs + count);
    }
    XFree(value);
}

std::optional<SelectionData> SelectionReader::Convert(const char* selection, const char* target,
                                                      std::chrono::milliseconds timeout)
{
    const Atom selectionAtom = XInternAtom(display_, selection, False);
    const Atom targetAtom = XInternAtom(display_, target, False);
    const Atom incr = XInternAtom(display_, "INCR", False);
    // Removes anything an earlier conversion left, so that it cannot be taken for this answer.
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, selectionAtom, targetAtom, property_, window_, CurrentTime);
    XFlush(display_);
    auto deadline = Clock::now() + timeout;
    XEvent event{};
    // The owner's changes to the property before its answer are of no interest.
    do {
        if (!NextEvent(&event, deadline)) {
            throw std::runtime_error(std::string("no answer to the conversion of ") + selection +
                                     " to " + target);
        }
    } while (event.type != SelectionNotify || event.xselection.requestor != window_);
    // A refusal, or a selection without an owner, is answered with no property.
    if (event.xselection.property == None) {
        return std::nullopt;
    }
    SelectionData data;
    TakeProperty(data);
    // Any other type means that the answer came whole. For INCR, TakeProperty has by now deleted
    // the property, which tells the owner to begin sending.
    if (data.type != AtomName(display_, incr)) {
        return data;
    }
    // In pieces: each new value of the property is the next piece, and one of none the end.
    data = SelectionData{};
    // The reset above drops the INCR property's own value, which is no part of the content.
    data.incremental = true;
    for (;;) {
        // Each piece gets the full timeout, so a long transfer may take more than one timeout in
        // total.
        deadline = Clock::now() + timeout;
        // Deletions made by TakeProperty raise events too, and are skipped by their state. The new
        // value that announced INCR came before the SelectionNotify, so the first loop has already
        // passed it.
        do {
            if (!NextEvent(&event, deadline)) {
                throw std::runtime_error(std::string("the owner of ") + selection +
                                         " stopped sending " + target + " after " +
                                         std::to_string(data.pieces) + " pieces");
            }
        } while (event.type != PropertyNotify || event.xproperty.atom != property_ ||
                 event.xproperty.state != PropertyNewValue);
        // Growth tells a piece from the end: after pieces of 100 and 50 bytes, an empty one leaves
        // the size at 150 and ends the transfer with pieces at 2.
        const std::size_t before = data.bytes.size() + data.items.size();
        TakeProperty(data);
        if (data.bytes.size() + data.items.size() == before) {
            return data;
        }
        ++data.pieces;
    }
}

std::vector<std::string> SelectionReader::Targets(const char* selection,
                                                  std::chrono::milliseconds timeout)
{
    const std::optional<SelectionData> data = Convert(selection, "TARGETS", timeout);
    std::vector<std::string> names;
    // A refusal or an answer of another format gives an empty list; a missing answer still throws
    // from Convert.
    if (data && data->format == 32) {
        for (const unsigned long atom : data->items) {
            names.push_back(AtomName(display_, atom));
        }
    }
    return names;
}
