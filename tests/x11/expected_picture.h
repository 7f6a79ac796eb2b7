// The picture that a click leaves on the main window, computed on the in-memory back end.
#pragma once

#include "x_test_client.h"

// The whole client area after one click at this client size, as the screen should show the
// paint area (other pixels are the in-memory look of the window and are not compared).
Capture ExpectedClientArea(int clientWidth, int clientHeight);
