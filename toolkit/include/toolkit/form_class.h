// SPDX-License-Identifier: MIT
// FormClass: what the description of a form class may bind by name — the form's component fields
// and its event handlers. Names are resolved once, when a form loads, into typed pointers and
// callbacks.
#pragma once

#include "toolkit/button.h"
#include "toolkit/form.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class FormClass {
public:
    // Stores the component in the field; false when the component is of another class.
    using FieldBinder = std::function<bool(TForm& form, TComponent& component)>;
    using MethodBinder = std::function<TNotifyEvent(TForm& form)>;

    struct FieldBinding {
        std::string name;
        std::string_view className;
        FieldBinder bind;
    };
    struct MethodBinding {
        std::string name;
        MethodBinder bind;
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

    template <class Form> FormClass& Method(std::string name, void (Form::*method)(TObject*))
    {
        methods_.push_back({std::move(name), [method](TForm& form) -> TNotifyEvent {
                                auto& self = static_cast<Form&>(form);
                                return [&self, method](TObject* sender) { (self.*method)(sender); };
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
