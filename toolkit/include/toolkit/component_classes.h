// SPDX-License-Identifier: MIT
// The classes a description may name, with the properties each accepts and how to apply them.
#pragma once

#include "toolkit/form_reader.h"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace toolkit {

class FormClass;
class TComponent;
class TControl;
class TForm;

// What applying a property may need beyond its value: the form's handlers, and a place for
// what can only be done once every component is made (a reference to a component by name).
struct PropertyContext {
    TForm& form;
    const FormClass& formClass;
    std::string_view resource;
    int line;
    std::vector<std::function<void()>>& afterLoad;
};

struct PropertyDef {
    std::string_view name;
    FormValue::Kind kind = FormValue::Kind::Integer;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::function<void(TComponent& target, const FormValue& value, const PropertyContext& context)>
        apply;
};

struct ComponentClass {
    std::string_view name;
    // Makes the component, owned by the form, in its container: the form itself, or the
    // component it is nested in (of the class `container` names).
    std::function<TComponent*(TForm& owner, TComponent& container)> create;
    std::span<const PropertyDef> properties;
    // The class of the component it must be nested in; empty: it sits in the form.
    std::string_view container = {};
};

// The properties of the root component, the form itself.
std::span<const PropertyDef> FormProperties();
// The class of this name that a form may hold, or null.
const ComponentClass* FindComponentClass(std::string_view name);
// Whether components of some class may be nested in one of this class.
bool HoldsComponents(std::string_view className);

} // namespace toolkit
