// SPDX-License-Identifier: MIT
// The CLIPBOARD selection, owned with a picture: other clients ask for its targets and for the
// picture as a PNG file, in one property or, when larger than a request may be, in pieces (the
// INCR protocol). It is served until another client takes the selection.
#pragma once

#include "toolkit/non_copyable.h"
#include "toolkit/pixel_image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The window system's own type names, declared so that its headers stay out of this one.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
struct _XDisplay;
union _XEvent;
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace toolkit {

class WidgetSet;

class X11Clipboard : NonCopyable {
public:
    // warnings: where a picture that cannot be offered is reported.
    X11Clipboard(_XDisplay* display, WidgetSet& warnings);
    ~X11Clipboard();

    // Takes the selection with this picture, at the server time of the event that asked for it.
    void Own(const PixelImage& image, unsigned long time);
    // Whether the event was the selection's (a request, its loss, a piece taken); handled then.
    [[nodiscard]] bool HandleEvent(_XEvent& event);

    // The largest piece of data one property change carries.
    [[nodiscard]] std::size_t PieceBytes() const { return pieceBytes_; }

private:
    using Data = std::shared_ptr<const std::vector<std::uint8_t>>;
    // A picture sent in pieces: the requestor's property, and how much of the data has gone. It
    // keeps the picture it began with, whatever is copied meanwhile.
    struct Transfer {
        unsigned long requestor;
        unsigned long property;
        Data data;
        std::size_t sent;
    };

    void OnRequest(const _XEvent& event);
    // Writes the target's data to the requestor's property; false for a target not offered.
    [[nodiscard]] bool Answer(unsigned long requestor, unsigned long target,
                              unsigned long property);
    void OnPropertyDeleted(const _XEvent& event);
    void OnRequestorGone(unsigned long window);
    [[nodiscard]] bool Transferring(unsigned long requestor) const;
    // Stops watching the requestor's properties once no transfer to it is left.
    void Unwatch(unsigned long requestor);
    void Disown();

    _XDisplay* display_;
    WidgetSet& warnings_;
    unsigned long window_;
    unsigned long selection_;
    unsigned long targets_;
    unsigned long timestamp_;
    unsigned long png_;
    unsigned long incr_;
    std::size_t pieceBytes_;
    // The picture as a PNG file, while the selection is ours; null otherwise.
    Data data_;
    unsigned long ownedSince_ = 0;
    std::vector<Transfer> transfers_;
};

} // namespace toolkit
