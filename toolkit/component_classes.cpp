// SPDX-License-Identifier: MIT
#include "toolkit/component_classes.h"

#include "toolkit/button.h"
#include "toolkit/form.h"
#include "toolkit/form_class.h"
#include "toolkit/label.h"
#include "toolkit/paint_box.h"
#include "toolkit/popup_menu.h"
#include "toolkit/save_dialog.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace toolkit {

namespace {

// Window coordinates are 16-bit on every window system we serve.
constexpr std::int32_t kMinPosition = -32768;
// Also the upper limit for everything NonNegative describes, TabOrder included, unless the caller
// lowers it as ClientSize does.
constexpr std::int32_t kMaxCoordinate = 32767;

// The range is only recorded in the definition; the setter call does not check it. The cast to T
// is unchecked too, so a definition belongs only in the table of a class that is a T.
template <class T> PropertyDef Position(std::string_view name, void (T::*set)(int))
{
    return {name, FormValue::Kind::Integer, kMinPosition, kMaxCoordinate,
            [set](TComponent& target, const FormValue& value, const PropertyContext&) {
                (static_cast<T&>(target).*set)(value.integer);
            }};
}

// Position's definition with the lower limit raised: 0 is in range, -1 is not.
template <class T> PropertyDef NonNegative(std::string_view name, void (T::*set)(int))
{
    PropertyDef def = Position(name, set);
    def.minimum = 0;
    return def;
}

// The form's retained surface takes 4 bytes a pixel the moment the size is read: a side is kept
// to what screens show, so that no description can ask for gigabytes.
constexpr std::int32_t kMaxClientSide = 8192;

// At the limit on both sides the surface takes 8192 x 8192 x 4 bytes, which is 256 MiB.
PropertyDef ClientSize(std::string_view name, void (TForm::*set)(int))
{
    PropertyDef def = NonNegative(name, set);
    def.maximum = kMaxClientSide;
    return def;
}

// The setter takes its string by value, so it gets a copy and the parsed value stays as it was.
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

// A name given where a handler goes: the what of the messages, "a handler of OnMouseDown".
template <class T, class Handler> PropertyDef Event(std::string_view name, Handler T::*event)
{
    // The handler is looked up among the methods of the form's class and bound to the form, not to
    // the component that raises the event: a button's OnClick runs a method of the form.
    return {
        name, FormValue::Kind::Identifier, 0, 0,
        [name, event](TComponent& target, const FormValue& value, const PropertyContext& context) {
            const FormClass::MethodBinding* method = context.formClass.FindMethod(value.text);
            if (method == nullptr) {
                throw FormError(context.resource, context.line,
                                "unknown handler '" + value.text + "' of " +
                                    context.formClass.Name());
            }
            // Empty when the method exists but its parameters are not those of Handler. Without
            // this test, a wrong pairing would go unreported here and the dereference below would
            // have no value to take.
            std::optional<Handler> handler = method->Bind<Handler>(context.form);
            if (!handler) {
                throw FormError(context.resource, context.line,
                                "handler '" + value.text + "' of " + context.formClass.Name() +
                                    " does not take the parameters of " + std::string(name));
            }
            static_cast<T&>(target).*event = std::move(*handler);
        }};
}

// True or False, as identifiers.
template <class T> PropertyDef Boolean(std::string_view name, void (T::*set)(bool))
{
    // The comparison is exact, so "true" or "TRUE" is an error and not taken as False.
    return {
        name, FormValue::Kind::Identifier, 0, 0,
        [name, set](TComponent& target, const FormValue& value, const PropertyContext& context) {
            if (value.text != "True" && value.text != "False") {
                throw FormError(context.resource, context.line,
                                "property '" + std::string(name) + "' takes True or False, not " +
                                    value.text);
            }
            (static_cast<T&>(target).*set)(value.text == "True");
        }};
}

// A file filter, checked as it is read.
PropertyDef Filter(std::string_view name)
{
    return {name, FormValue::Kind::String, 0, 0,
            [](TComponent& target, const FormValue& value, const PropertyContext& context) {
                // SetFilter knows neither the resource nor the line, so its error is thrown again
                // as a FormError that carries both.
                try {
                    dynamic_cast<TSaveDialog&>(target).SetFilter(value.text);
                } catch (const Exception& error) {
                    throw FormError(context.resource, context.line, error.what());
                }
            }};
}

// A menu of the form, by name: it may come later in the description, so it is looked up once
// every component is made.
template <class T> PropertyDef MenuReference(std::string_view name, void (T::*set)(TPopupMenu*))
{
    // Applying the property only queues the lookup. An unknown name therefore shows up when
    // afterLoad is run, and the message still gives the line of the property.
    return {
        name, FormValue::Kind::Identifier, 0, 0,
        [name, set](TComponent& target, const FormValue& value, const PropertyContext& context) {
            // The menu's name and the resource are copied, because the value and the context may
            // be gone when this runs. The component and the form are held by reference and must
            // outlive the queue; name is only a view, which the tables fill from string literals.
            context.afterLoad.emplace_back([name, set, &target, menuName = value.text,
                                            resource = std::string(context.resource),
                                            line = context.line, &form = context.form] {
                TComponent* component = form.FindComponent(menuName);
                if (component == nullptr) {
                    throw FormError(resource, line,
                                    "unknown component '" + menuName + "' for " +
                                        std::string(name));
                }
                // A wrong name and a component of the wrong class are told apart, so that each
                // gets its own message.
                auto* menu = dynamic_cast<TPopupMenu*>(component);
                if (menu == nullptr) {
                    throw FormError(resource, line,
                                    "component '" + menuName + "' for " + std::string(name) +
                                        " must be a TPopupMenu");
                }
                (static_cast<T&>(target).*set)(menu);
            });
        }};
}

// What every control takes: its place, its mouse events and its menu.
template <class T> auto ControlProperties()
{
    // For an inherited member, &T::SetLeft has the type of the class that declares it. Position
    // then deduces that class, and its cast goes to the base rather than to T.
    return std::array{
        Position("Left", &T::SetLeft),
        Position("Top", &T::SetTop),
        NonNegative("Width", &T::SetWidth),
        NonNegative("Height", &T::SetHeight),
        Event("OnMouseDown", &T::OnMouseDown),
        Event("OnMouseMove", &T::OnMouseMove),
        Event("OnMouseUp", &T::OnMouseUp),
        Event("OnMouseWheel", &T::OnMouseWheel),
        MenuReference("PopupMenu", &T::SetPopupMenu),
    };
}

template <std::size_t N, std::size_t M>
std::array<PropertyDef, N + M> Join(const std::array<PropertyDef, N>& first,
                                    const std::array<PropertyDef, M>& second)
{
    // The elements are default-constructed and then assigned, so PropertyDef needs a default
    // constructor.
    std::array<PropertyDef, N + M> joined;
    std::copy(first.begin(), first.end(), joined.begin());
    std::copy(second.begin(), second.end(), joined.begin() + N);
    return joined;
}

// Width and ClientWidth reach the same setter, as do Height and ClientHeight: if a description
// gives both, the one applied last decides.
const std::array kFormProperties{
    Position("Left", &TForm::SetLeft),
    Position("Top", &TForm::SetTop),
    ClientSize("Width", &TForm::SetClientWidth),
    ClientSize("Height", &TForm::SetClientHeight),
    ClientSize("ClientWidth", &TForm::SetClientWidth),
    ClientSize("ClientHeight", &TForm::SetClientHeight),
    Text("Caption", &TForm::SetCaption),
    Stamp("LCLVersion"),
    Boolean("KeyPreview", &TForm::SetKeyPreview),
    Event("OnCreate", &TForm::OnCreate),
    Event("OnKeyDown", &TForm::OnKeyDown),
    Event("OnKeyPress", &TForm::OnKeyPress),
    MenuReference("PopupMenu", &TForm::SetPopupMenu),
};

// The 9 properties of every control and 3 of the button's own make 12.
const auto kButtonProperties =
    Join(ControlProperties<TButton>(), std::array{
                                           Text("Caption", &TButton::SetCaption),
                                           NonNegative("TabOrder", &TButton::SetTabOrder),
                                           Event("OnClick", &TButton::OnClick),
                                       });

const auto kPaintBoxProperties = ControlProperties<TPaintBox>();

const auto kLabelProperties =
    Join(ControlProperties<TLabel>(), std::array{Text("Caption", &TLabel::SetCaption)});

// The type is spelled out because std::array cannot deduce one from an empty list.
const std::array<PropertyDef, 0> kPopupMenuProperties{};

const std::array kMenuItemProperties{
    Text("Caption", &TMenuItem::SetCaption),
    Text("ShortCut", &TMenuItem::SetShortCut),
    Boolean("Enabled", &TMenuItem::SetEnabled),
    Event("OnClick", &TMenuItem::OnClick),
};

const std::array kSaveDialogProperties{
    Text("Title", &TSaveDialog::SetTitle),
    Filter("Filter"),
    Text("DefaultExt", &TSaveDialog::SetDefaultExt),
    Text("FileName", &TSaveDialog::SetFileName),
};

// The form is both owner and parent, whatever the container. The second parameter is there so that
// the signature matches CreateMenuItem's and all three fit the same field of ComponentClass.
template <class T> TComponent* CreateControl(TForm& owner, TComponent& /*container*/)
{
    auto* control = new T(&owner); // NOLINT(cppcoreguidelines-owning-memory): the form owns it
    control->SetParent(&owner);
    return control;
}

// For classes that are not controls: they have an owner but no parent to set.
template <class T> TComponent* CreateComponent(TForm& owner, TComponent& /*container*/)
{
    return new T(&owner); // NOLINT(cppcoreguidelines-owning-memory): the form owns it
}

// The form owns the item, as it owns the menu; Add only puts it into the menu. The container must
// be a TPopupMenu, or the cast to a reference throws std::bad_cast.
TComponent* CreateMenuItem(TForm& owner, TComponent& container)
{
    auto* item = new TMenuItem(&owner); // NOLINT(cppcoreguidelines-owning-memory): owner frees it
    // The loader nests an item only in a TPopupMenu.
    dynamic_cast<TPopupMenu&>(container).Add(item);
    return item;
}

// Each row gives the class name, the function that makes the component and its properties. The
// last field names the class it must be nested in, which only TMenuItem has. A new component class
// needs a row here to be found.
const std::array kClasses{
    ComponentClass{TButton::kClassName, CreateControl<TButton>, kButtonProperties},
    ComponentClass{TPaintBox::kClassName, CreateControl<TPaintBox>, kPaintBoxProperties},
    ComponentClass{TLabel::kClassName, CreateControl<TLabel>, kLabelProperties},
    ComponentClass{TPopupMenu::kClassName, CreateComponent<TPopupMenu>, kPopupMenuProperties},
    ComponentClass{TMenuItem::kClassName, CreateMenuItem, kMenuItemProperties,
                   TPopupMenu::kClassName},
    ComponentClass{TSaveDialog::kClassName, CreateComponent<TSaveDialog>, kSaveDialogProperties},
};

} // namespace

// TForm has no row in kClasses, so its properties are handed out separately.
std::span<const PropertyDef> FormProperties()
{
    return kFormProperties;
}

// The name must match exactly, and an unknown one gives null. The result points into the static
// table: it stays valid while the program runs and is not to be freed.
const ComponentClass* FindComponentClass(std::string_view name)
{
    for (const ComponentClass& componentClass : kClasses) {
        if (componentClass.name == name) {
            return &componentClass;
        }
    }
    return nullptr;
}

bool HoldsComponents(std::string_view className)
{
    // A class holds others when some row names it as container. The name of TPopupMenu is found in
    // TMenuItem's row; that of TButton is in none.
    return std::any_of(kClasses.begin(), kClasses.end(),
                       [className](const ComponentClass& c) { return c.container == className; });
}

} // namespace toolkit
