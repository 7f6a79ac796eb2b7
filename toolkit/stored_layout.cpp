// SPDX-License-Identifier: MIT
#include "toolkit/stored_layout.h"

#include "toolkit/embedded_resources.h"
#include "toolkit/form_reader.h"

#include <optional>
#include <stdexcept>

namespace toolkit {

namespace {

// The last value of an integer property among names, in the order of the text, as loading the
// form applies them; a property of another kind is an error.
std::optional<int> LastInteger(const FormNode& node, std::initializer_list<std::string_view> names,
                               std::string_view resource)
{
    std::optional<int> found;
    for (const FormProperty& property : node.properties) {
        for (const std::string_view name : names) {
            if (property.name != name) {
                continue;
            }
            if (property.value.kind != FormValue::Kind::Integer) {
                throw FormError(resource, property.line,
                                "property " + property.name + " needs an integer");
            }
            found = property.value.integer;
        }
    }
    return found;
}

} // namespace

Rect StoredLayout::BoundsOf(std::string_view name) const
{
    for (const auto& [controlName, bounds] : controls) {
        if (controlName == name) {
            return bounds;
        }
    }
    throw std::runtime_error("the stored layout has no control named " + std::string(name));
}

StoredLayout ReadStoredLayout(std::string_view resource)
{
    const std::optional<std::string_view> text = FindEmbeddedResource(resource);
    if (!text) {
        throw std::runtime_error("Form resource " + std::string(resource) + " not found");
    }
    const FormNode root = ReadFormDescription(*text, resource);
    StoredLayout layout;
    // A form's Width and Height are those of its client area, as ClientWidth and ClientHeight.
    layout.clientWidth = LastInteger(root, {"Width", "ClientWidth"}, resource).value_or(0);
    layout.clientHeight = LastInteger(root, {"Height", "ClientHeight"}, resource).value_or(0);
    for (const FormNode& child : root.children) {
        const int left = LastInteger(child, {"Left"}, resource).value_or(0);
        const int top = LastInteger(child, {"Top"}, resource).value_or(0);
        const int width = LastInteger(child, {"Width"}, resource).value_or(0);
        const int height = LastInteger(child, {"Height"}, resource).value_or(0);
        layout.controls.emplace_back(child.name, Rect{left, top, left + width, top + height});
    }
    return layout;
}

} // namespace toolkit
