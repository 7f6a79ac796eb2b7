// SPDX-License-Identifier: MIT
// The handlers a program hangs on components' events, each given the component as sender. A
// description binds them by name to methods of the form class of the same parameters.
#pragma once

#include "toolkit/geometry.h"
#include "toolkit/input.h"

#include <functional>

namespace toolkit {

class TObject;

using TNotifyEvent = std::function<void(TObject* sender)>;
// x, y: in the client pixels of the control.
using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
// wheelDelta: whole notches of kWheelDelta, positive away from the user. A handler that sets
// handled has used it.
using TMouseWheelEvent = std::function<void(TObject* sender, TShiftState shift, int wheelDelta,
                                            Point mousePos, bool& handled)>;
// A handler that sets key to 0 has taken it: nothing else sees it.
using TKeyEvent = std::function<void(TObject* sender, TKey& key, TShiftState shift)>;
// A character typed; a handler that sets it to 0 has taken it.
using TKeyPressEvent = std::function<void(TObject* sender, char& key)>;

} // namespace toolkit
