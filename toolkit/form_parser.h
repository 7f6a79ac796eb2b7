// SPDX-License-Identifier: MIT
// The tree of components and properties built from the lexer's tokens; the reader's second layer.
#pragma once

#include "toolkit/form_reader.h"

#include <string_view>

namespace toolkit::form_text {

// Parses the whole text into its root component; throws FormError at the first mistake.
[[nodiscard]] FormNode Parse(std::string_view text, std::string_view resource);

} // namespace toolkit::form_text
