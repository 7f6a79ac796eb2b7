// SPDX-License-Identifier: MIT
// FormClass: what the description of a form class may bind by name — the form's component fields
// and its event handlers. Names are resolved once, when a form loads, into typed pointers and
// callbacks.
#pragma once

#include "toolkit/button.h"
#include "toolkit/form.h"

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class FormClass {
public:
    // Stores the component in the field; false when the component is of another class.
    using FieldBinder = std::function<bool(TForm& form, TComponent& component)>;
    // The handler, bound to the form, as the std::function of its parameters (a TNotifyEvent,
    // a TMouseEvent...).
    using MethodBinder = std::function<std::any(TForm& form)>;

    struct FieldBinding {
        std::string name;
        std::string_view className;
        FieldBinder bind;
    };
    struct MethodBinding {
        std::string name;
        MethodBinder bind;

        // The handler as an event of type Event; nullopt when its parameters are others.
        template <class Event> [[nodiscard]] std::optional<Event> Bind(TForm& form) const
        {
            std::any handler = bind(form);
            if (auto* event = std::any_cast<Event>(&handler)) {
                return std::move(*event);
            }
            return std::nullopt;
        }
    };

    explicit FormClass(std::string name) : name_(std::move(name)) {}

    template <class Form, class Control> FormClass& Field(std::string name, Control* Form::*member)
    {
        fields_.push_back(
            {std::move(name), Control::kClassName, [member](TForm& form, TComponent& component) {
                 auto* control = dynamic_cast<Control*>(&component);
                 if (control == nullptr) {
                     return false;
                 }
                 // Forms of this class are made only as Form, by CreateForm.
                 static_cast<Form&>(form).*member = control;
                 return true;
             }});
        return *this;
    }

    // A handler of any event: its parameters after the sender are the event's (see events.h).
    template <class Form, class... Args>
    FormClass& Method(std::string name, void (Form::*method)(TObject*, Args...))
    {
        using Event = std::function<void(TObject*, Args...)>;
        methods_.push_back({std::move(name), [method](TForm& form) -> std::any {
                                auto& self = static_cast<Form&>(form);
                                return Event([&self, method](TObject* sender, Args... args) {
                                    (self.*method)(sender, std::forward<Args>(args)...);
                                });
                            }});
        return *this;
    }

    [[nodiscard]] const std::string& Name() const { return name_; }
    [[nodiscard]] const std::vector<FieldBinding>& Fields() const { return fields_; }
    [[nodiscard]] const MethodBinding* FindMethod(std::string_view name) const;

private:
    std::string name_;
    std::vector<FieldBinding> fields_;
    std::vector<MethodBinding> methods_;
};

} // namespace toolkit
