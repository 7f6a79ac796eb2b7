// SPDX-License-Identifier: MIT
// The order in which Tab moves the keyboard focus among a form's buttons.
#pragma once

#include <vector>

namespace toolkit {

class TButton;
class TForm;

// By TabOrder; buttons of equal TabOrder keep the order of the form's controls.
[[nodiscard]] std::vector<TButton*> ButtonsInTabOrder(const TForm& form);

} // namespace toolkit
