// SPDX-License-Identifier: MIT
#include "toolkit/form_class.h"

namespace toolkit {

// Looks a method binding up by its exact name, returning the first match or null when none fits.
const FormClass::MethodBinding* FormClass::FindMethod(std::string_view name) const
{
    for (const MethodBinding& method : methods_) {
        if (method.name == name) {
            return &method;
        }
    }
    return nullptr;
}

} // namespace toolkit
