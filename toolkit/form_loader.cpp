// SPDX-License-Identifier: MIT
#include "toolkit/form_loader.h"

#include "toolkit/component.h"
#include "toolkit/component_classes.h"
#include "toolkit/form_reader.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace toolkit {

namespace {

// Builds a form's components from its description. LoadForm parses the text into a tree of
// FormNode, and a Loader that lives for that one call walks it depth first: a node's name is
// claimed, its component is made and named, its properties are applied, and then its children
// follow. What a property cannot do yet it queues in afterLoad_, which runs after the walk, and
// the form's fields are bound last. A mistake throws FormError and ends the load there; components
// made before it stay with the form.
class Loader {
public:
    Loader(TForm& form, const FormClass& formClass, std::string_view resource)
        : form_(form), formClass_(formClass), resource_(resource)
    {}

    void Load(const FormNode& root)
    {
        if (root.className != formClass_.Name()) {
            Fail(root.line,
                 "the description is of class '" + root.className + "', not " + formClass_.Name());
        }
        // The form's own name goes into the same set as the components' names, so a component
        // named like the form is refused as a duplicate.
        Claim(root);
        form_.SetName(root.name);
        // No child exists yet, so a form property that names a component has to queue its lookup.
        Apply(form_, FormProperties(), root);
        for (const FormNode& child : root.children) {
            CreateChild(child, form_, nullptr);
        }
        // References by name, now that every component is there.
        for (const std::function<void()>& resolve : afterLoad_) {
            // The PropertyContext given to apply was a temporary and is gone by now, so a resolver
            // needs its own copies of what it uses. It must not append to afterLoad_ either, since
            // that would invalidate this loop's iterators.
            resolve();
        }
        BindFields(root);
    }

private:
    [[noreturn]] void Fail(int line, const std::string& problem) const
    {
        throw FormError(resource_, line, problem);
    }

    void Claim(const FormNode& node)
    {
        // emplace leaves an existing entry alone, so the first line recorded for a name stays.
        // BindFields reads these lines for its messages.
        if (!lines_.emplace(node.name, node.line).second) {
            Fail(node.line, "duplicate component name '" + node.name + "'");
        }
    }

    // containerClass: of the component node is nested in; null for the form.
    void CreateChild(const FormNode& node, TComponent& container,
                     const ComponentClass* containerClass)
    {
        const ComponentClass* componentClass = FindComponentClass(node.className);
        if (componentClass == nullptr) {
            Fail(node.line, "unknown class '" + node.className + "'");
        }
        const std::string_view containerName =
            containerClass == nullptr ? std::string_view() : containerClass->name;
        // Both names are empty for a class that sits in the form and a node directly in it. Any
        // other pair must match exactly, so a nested class placed straight in the form fails here,
        // as does a form-level class inside a component.
        if (componentClass->container != containerName) {
            if (containerClass != nullptr && !HoldsComponents(containerClass->name)) {
                Fail(node.line, std::string(containerClass->name) + " cannot hold components");
            }
            Fail(node.line, node.className +
                                (componentClass->container.empty()
                                     ? " cannot be nested in a component"
                                     : " belongs in a " + std::string(componentClass->container)));
        }
        // Claimed before create, so a duplicate is refused without a second component being made.
        Claim(node);
        // form_ is passed as owner at every depth; container only says where the component is
        // nested.
        TComponent* component = componentClass->create(form_, container);
        component->SetName(node.name);
        Apply(*component, componentClass->properties, node);
        for (const FormNode& child : node.children) {
            CreateChild(child, *component, componentClass);
        }
    }

    void Apply(TComponent& target, std::span<const PropertyDef> defs, const FormNode& node)
    {
        for (const FormProperty& property : node.properties) {
            // Find and Check both throw on a mistake, so apply sees only a value of the kind and
            // range its PropertyDef declares.
            const PropertyDef& def = Find(defs, property, node);
            Check(def, property);
            def.apply(target, property.value,
                      {form_, formClass_, resource_, property.line, afterLoad_});
        }
    }

    [[nodiscard]] const PropertyDef& Find(std::span<const PropertyDef> defs,
                                          const FormProperty& property, const FormNode& node) const
    {
        for (const PropertyDef& def : defs) {
            if (def.name == property.name) {
                return def;
            }
        }
        Fail(property.line, "unknown property '" + property.name + "' of " + node.className);
    }

    void Check(const PropertyDef& def, const FormProperty& property) const
    {
        const FormValue& value = property.value;
        if (value.kind != def.kind) {
            Fail(property.line, "property '" + property.name + "' takes " +
                                    std::string(DescribeKind(def.kind)) + ", not " +
                                    std::string(DescribeKind(value.kind)));
        }
        // Both bounds are allowed values. A PropertyDef that leaves them at their defaults of 0
        // and 0 accepts only 0.
        if (def.kind == FormValue::Kind::Integer &&
            (value.integer < def.minimum || value.integer > def.maximum)) {
            Fail(property.line, "property '" + property.name + "' must lie between " +
                                    std::to_string(def.minimum) + " and " +
                                    std::to_string(def.maximum));
        }
    }

    void BindFields(const FormNode& root) const
    {
        for (const FormClass::FieldBinding& field : formClass_.Fields()) {
            TComponent* component = form_.FindComponent(field.name);
            if (component == nullptr) {
                // There is no component whose line could be named, so the message points at the
                // root.
                Fail(root.line,
                     "no component '" + field.name + "' for the field of " + formClass_.Name());
            }
            if (!field.bind(form_, *component)) {
                Fail(lines_.at(field.name),
                     "component '" + field.name + "' must be a " + std::string(field.className));
            }
        }
    }

    TForm& form_;
    const FormClass& formClass_;
    std::string_view resource_;
    std::map<std::string, int, std::less<>> lines_;
    std::vector<std::function<void()>> afterLoad_;
};

} // namespace

void LoadForm(TForm& form, const FormClass& formClass, std::string_view text,
              std::string_view resource)
{
    // The whole text is parsed before the Loader touches the form, so a syntax error leaves the
    // form as it was.
    const FormNode root = ReadFormDescription(text, resource);
    Loader(form, formClass, resource).Load(root);
}

} // namespace toolkit
