// SPDX-License-Identifier: MIT
// The picture that a command line asks for: its layout and its view, from the options, the
// picture that --from names, and the button's view for what neither gives.
#pragma once

#include "picture_rows.h"
#include "render_options.h"

// Throws toolkit::Exception naming the --from file when it cannot be read or holds no view.
[[nodiscard]] PictureLayout PictureFor(const RenderOptions& options);
