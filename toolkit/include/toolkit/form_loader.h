// SPDX-License-Identifier: MIT
// Builds a form from its stored description: creates the described components, applies their
// properties, binds event properties to the form class's handlers and the class's fields to the
// components. Throws FormError, naming the line and the problem, for any description it cannot
// apply whole.
#pragma once

#include "toolkit/form_class.h"

#include <string_view>

namespace toolkit {

void LoadForm(TForm& form, const FormClass& formClass, std::string_view text,
              std::string_view resource);

} // namespace toolkit
