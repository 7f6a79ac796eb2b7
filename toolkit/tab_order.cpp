// SPDX-License-Identifier: MIT
#include "toolkit/tab_order.h"

#include "toolkit/button.h"
#include "toolkit/form.h"

#include <algorithm>

namespace toolkit {

// The pointers are borrowed from the form; classes derived from TButton are included.
std::vector<TButton*> ButtonsInTabOrder(const TForm& form)
{
    std::vector<TButton*> buttons;
    for (TControl* control : form.Controls()) {
        if (auto* button = dynamic_cast<TButton*>(control)) {
            buttons.push_back(button);
        }
    }
    // Stable, so buttons with equal TabOrder keep their order in form.Controls().
    std::stable_sort(buttons.begin(), buttons.end(), [](const TButton* a, const TButton* b) {
        return a->TabOrder() < b->TabOrder();
    });
    return buttons;
}

} // namespace toolkit
