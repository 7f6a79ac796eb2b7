// The picture that a click leaves on the main window, computed on the in-memory back end.
#pragma once

#include "x_test_client.h"

// Where the main window's paint area is, and the centre of its button, in client coordinates.
inline constexpr toolkit::Rect kPaintArea{16, 8, 16 + 816, 8 + 632};
inline constexpr int kButtonX = 320 + 184 / 2;
inline constexpr int kButtonY = 648 + 21 / 2;

// The whole client area after one click at this client size, as the screen should show the
// paint area (other pixels are the in-memory look of the window and are not compared).
Capture ExpectedClientArea(int clientWidth, int clientHeight);

// How many pixels of the capture of rect differ from the expected client area there.
int Differences(const Capture& capture, const Capture& expected, const toolkit::Rect& rect);

// Waits until the part of the paint area inside the client area shows the picture that a click
// makes at this client size; returns how many of its pixels differ when the wait ends.
int WaitForPicture(const XTestClient& client, int clientWidth, int clientHeight,
                   std::chrono::milliseconds timeout);
