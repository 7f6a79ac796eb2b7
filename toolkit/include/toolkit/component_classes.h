// SPDX-License-Identifier: MIT
// The classes a description may name, with the properties each accepts and how to apply them.
#pragma once

#include "toolkit/form_reader.h"

#include <functional>
#include <span>
#include <string_view>

namespace toolkit {

class FormClass;
class TComponent;
class TControl;
class TForm;

// What applying a property may need beyond its value: the form's handlers.
struct PropertyContext {
    TForm& form;
    const FormClass& formClass;
    std::string_view resource;
    int line;
};

struct PropertyDef {
    std::string_view name;
    FormValue::Kind kind;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::function<void(TComponent& target, const FormValue& value, const PropertyContext& context)>
        apply;
};

struct ComponentClass {
    std::string_view name;
    std::function<TControl*(TForm& owner)> create;
    std::span<const PropertyDef> properties;
};

// The properties of the root component, the form itself.
std::span<const PropertyDef> FormProperties();
// The class of this name that a form may hold, or null.
const ComponentClass* FindComponentClass(std::string_view name);

} // namespace toolkit
