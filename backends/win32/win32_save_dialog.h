// SPDX-License-Identifier: MIT
// The save dialog of Windows: the common item dialog (IFileSaveDialog), on the thread that has
// joined COM's single-threaded apartment.
#pragma once

#include "toolkit/widget_set.h"

#include <optional>
#include <string>

struct HWND__;

namespace toolkit {

// Shows the dialog over owner (may be null) and waits: the path chosen, or nullopt when the user
// cancelled or the dialog could not be shown, which failure then says.
[[nodiscard]] std::optional<std::string> ShowFileSaveDialog(const SaveDialogRequest& request,
                                                            HWND__* owner, std::string& failure);

} // namespace toolkit
