// SPDX-License-Identifier: MIT
#include "toolkit/application.h"

#include "toolkit/exceptions.h"
#include "toolkit/form_loader.h"

#include <cctype>
#include <iostream>
#include <string>

namespace toolkit {

bool RequireDerivedFormResource = false;

namespace {

TApplication theApplication;

// Descriptions are stored under the class name in upper case: TForm1 -> TFORM1.
std::string ResourceName(const std::string& className)
{
    std::string name = className;
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// "component Button1" or "components Button1, PaintBox1".
std::string FieldList(const FormClass& formClass)
{
    std::string list = formClass.Fields().size() == 1 ? "component " : "components ";
    for (const FormClass::FieldBinding& field : formClass.Fields()) {
        list += (&field == &formClass.Fields().front() ? "" : ", ") + field.name;
    }
    return list;
}

void LoadFromResource(TForm& form, const FormClass& formClass, const WidgetSet& widgets)
{
    const std::string name = ResourceName(formClass.Name());
    const std::optional<std::string_view> description = widgets.FindResource(name);
    if (description) {
        LoadForm(form, formClass, *description, name);
    } else if (RequireDerivedFormResource) {
        throw EResNotFound("Form resource " + formClass.Name() +
                           " not found. For resourceless forms CreateNew constructor must be "
                           "used. See the global variable RequireDerivedFormResource.");
    } else if (!formClass.Fields().empty()) {
        // Only the description makes the components that the fields point to: without it, the
        // form would hand out null controls.
        throw EResNotFound("Form resource " + name + " not found: the " + FieldList(formClass) +
                           " of " + formClass.Name() + " can only be made from it");
    }
}

} // namespace

TApplication* const Application = &theApplication;

const ProgramIdentity& TApplication::Identity()
{
    // From the build's definitions on this file.
    static constexpr ProgramIdentity kIdentity{BURNING_SHIP_NAME, BURNING_SHIP_WINDOW_CLASS,
                                               BURNING_SHIP_APP_ID, BURNING_SHIP_VERSION};
    return kIdentity;
}

TApplication::TApplication(std::unique_ptr<WidgetSet> widgetSet)
    : TComponent(nullptr), widgetSet_(std::move(widgetSet))
{}

TApplication::~TApplication()
{
    // Forms and their windows go before the back end they were made with.
    DestroyComponents();
}

void TApplication::Initialize()
{
    if (widgetSet_) {
        return;
    }
    try {
        widgetSet_ = CreateWidgetSet();
    } catch (const std::exception& error) {
        Fail(error);
    }
}

TForm* TApplication::CreateForm(const FormClass& formClass, const std::function<TForm*()>& make)
{
    if (terminated_) {
        return nullptr;
    }
    TForm* form = nullptr;
    try {
        if (!widgetSet_) {
            throw Exception("the application is not initialized");
        }
        form = make();
        LoadFromResource(*form, formClass, *widgetSet_);
    } catch (const std::exception& error) {
        delete form; // NOLINT(cppcoreguidelines-owning-memory): half-built, never handed out
        Fail(error);
        return nullptr;
    }
    if (mainForm_ == nullptr) {
        mainForm_ = form;
    }
    return form;
}

void TApplication::Run()
{
    if (terminated_ || mainForm_ == nullptr) {
        return;
    }
    mainForm_->Show();
    widgetSet_->Run(*this);
}

void TApplication::Fail(const std::exception& error)
{
    if (widgetSet_) {
        widgetSet_->ShowError(error.what());
    } else {
        // No window system to tell: standard error, in the program's name.
        std::cerr << Identity().name << ": " << error.what() << '\n';
    }
    exitCode_ = 1;
    Terminate();
}

} // namespace toolkit
