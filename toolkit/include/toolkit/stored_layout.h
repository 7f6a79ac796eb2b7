// SPDX-License-Identifier: MIT
// The geometry of a form as its stored description gives it, read without making the form: for
// the programs and tests that draw or check what the window shows but open no window.
#pragma once

#include "toolkit/geometry.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace toolkit {

struct StoredLayout {
    int clientWidth = 0;
    int clientHeight = 0;
    // The form's controls by component name, in the order of the description.
    std::vector<std::pair<std::string, Rect>> controls;

    // The bounds of the named control, in client coordinates; throws std::runtime_error when there
    // is none.
    [[nodiscard]] Rect BoundsOf(std::string_view name) const;
};

// The layout of the embedded description `resource` (such as "TFORM1"). Throws
// std::runtime_error when it is missing, FormError when it cannot be read.
[[nodiscard]] StoredLayout ReadStoredLayout(std::string_view resource);

} // namespace toolkit
