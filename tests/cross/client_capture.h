// SPDX-License-Identifier: MIT
// What a window of the test's own process shows, read back through GDI.
#pragma once

#include "image.h"

#include <windows.h>

// The client area as it is shown: its pixels read back from the window, as 0x00RRGGBB.
Image CaptureClient(HWND window);
