// SPDX-License-Identifier: MIT
#include "toolkit/component_classes.h"

#include "toolkit/button.h"
#include "toolkit/form.h"
#include "toolkit/form_class.h"
#include "toolkit/paint_box.h"

#include <array>
#include <string>

namespace toolkit {

namespace {

// Window coordinates are 16-bit on every window system we serve.
constexpr std::int32_t kMinPosition = -32768;
constexpr std::int32_t kMaxCoordinate = 32767;

template <class T> PropertyDef Position(std::string_view name, void (T::*set)(int))
{
    return {name, FormValue::Kind::Integer, kMinPosition, kMaxCoordinate,
            [set](TComponent& target, const FormValue& value, const PropertyContext&) {
                (static_cast<T&>(target).*set)(value.integer);
            }};
}

template <class T> PropertyDef NonNegative(std::string_view name, void (T::*set)(int))
{
    PropertyDef def = Position(name, set);
    def.minimum = 0;
    return def;
}

// The form's retained surface takes 4 bytes a pixel the moment the size is read: a side is kept
// to what screens show, so that no description can ask for gigabytes.
constexpr std::int32_t kMaxClientSide = 8192;

PropertyDef ClientSize(std::string_view name, void (TForm::*set)(int))
{
    PropertyDef def = NonNegative(name, set);
    def.maximum = kMaxClientSide;
    return def;
}

template <class T> PropertyDef Text(std::string_view name, void (T::*set)(std::string))
{
    return {name, FormValue::Kind::String, 0, 0,
            [set](TComponent& target, const FormValue& value, const PropertyContext&) {
                (static_cast<T&>(target).*set)(value.text);
            }};
}

// A stamp of the tool that wrote the description; it has no effect on the form.
PropertyDef Stamp(std::string_view name)
{
    return {name, FormValue::Kind::String, 0, 0,
            [](TComponent&, const FormValue&, const PropertyContext&) {}};
}

template <class T> PropertyDef Event(std::string_view name, TNotifyEvent T::*event)
{
    return {name, FormValue::Kind::Identifier, 0, 0,
            [event](TComponent& target, const FormValue& value, const PropertyContext& context) {
                const FormClass::MethodBinding* method = context.formClass.FindMethod(value.text);
                if (method == nullptr) {
                    throw FormError(context.resource, context.line,
                                    "unknown handler '" + value.text + "' of " +
                                        context.formClass.Name());
                }
                static_cast<T&>(target).*event = method->bind(context.form);
            }};
}

const std::array kFormProperties{
    Position("Left", &TForm::SetLeft),
    Position("Top", &TForm::SetTop),
    ClientSize("Width", &TForm::SetClientWidth),
    ClientSize("Height", &TForm::SetClientHeight),
    ClientSize("ClientWidth", &TForm::SetClientWidth),
    ClientSize("ClientHeight", &TForm::SetClientHeight),
    Text("Caption", &TForm::SetCaption),
    Stamp("LCLVersion"),
};

const std::array kButtonProperties{
    Position("Left", &TButton::SetLeft),      Position("Top", &TButton::SetTop),
    NonNegative("Width", &TButton::SetWidth), NonNegative("Height", &TButton::SetHeight),
    Text("Caption", &TButton::SetCaption),    NonNegative("TabOrder", &TButton::SetTabOrder),
    Event("OnClick", &TButton::OnClick),
};

const std::array kPaintBoxProperties{
    Position("Left", &TPaintBox::SetLeft),
    Position("Top", &TPaintBox::SetTop),
    NonNegative("Width", &TPaintBox::SetWidth),
    NonNegative("Height", &TPaintBox::SetHeight),
};

template <class T> TControl* Create(TForm& owner)
{
    auto* control = new T(&owner); // NOLINT(cppcoreguidelines-owning-memory): the form owns it
    control->SetParent(&owner);
    return control;
}

const std::array kClasses{
    ComponentClass{TButton::kClassName, Create<TButton>, kButtonProperties},
    ComponentClass{TPaintBox::kClassName, Create<TPaintBox>, kPaintBoxProperties},
};

} // namespace

std::span<const PropertyDef> FormProperties()
{
    return kFormProperties;
}

const ComponentClass* FindComponentClass(std::string_view name)
{
    for (const ComponentClass& componentClass : kClasses) {
        if (componentClass.name == name) {
            return &componentClass;
        }
    }
    return nullptr;
}

} // namespace toolkit
