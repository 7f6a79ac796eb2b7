// SPDX-License-Identifier: MIT
#include "toolkit/application.h"

#include "toolkit/exceptions.h"
#include "toolkit/form_loader.h"
#include "toolkit/program_options.h"
#include "toolkit/standard_streams.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <system_error>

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
        // The program's own words; the constructor they name is TForm::CreateNew.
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

// What a user makes of an error: std::bad_alloc's own text says nothing to them.
std::string_view Describe(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return "out of memory";
    }
    return error.what();
}

// The message as one line on standard error, for when there is no back end to show it or it
// could not; written without allocating.
void WriteToStandardError(std::string_view message) noexcept
{
    const std::string_view name = TApplication::Identity().name;
    (void)std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                       static_cast<int>(message.size()), message.data());
}

// Answers --help or --version on standard output. False when neither was given (or the command
// line could not be read: the program then starts as without arguments, and says so).
bool AnswerProgramOption()
{
    const CommandLine line = ProgramCommandLine();
    if (!line.problem.empty()) {
        WriteToStandardError("cannot read the command line (" + line.problem +
                             "); --help and --version are not looked for");
        return false;
    }
    const ProgramOption option = FindProgramOption(line.arguments);
    if (option == ProgramOption::None) {
        return false;
    }
    const WidgetSetPlugIn* backEnd = WidgetSetPlugIn::Plugged();
    const std::string text =
        option == ProgramOption::Help
            ? HelpText(TApplication::Identity(),
                       backEnd != nullptr ? backEnd->EnvironmentHelp() : std::string_view())
            : VersionText(TApplication::Identity());
    // A full disk or a closed pipe must not pass for an answer.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        throw Exception("cannot write to standard output: " +
                        std::generic_category().message(errno));
    }
    return true;
}

constexpr std::string_view kEventOutOfMemory =
    "out of memory: an event was dropped, and the window keeps what it showed";

} // namespace

TApplication* const Application = &theApplication;

const ProgramIdentity& TApplication::Identity()
{
    // From the build's definitions on this file.
    static constexpr ProgramIdentity kIdentity{BURNING_SHIP_NAME, BURNING_SHIP_WINDOW_CLASS,
                                               BURNING_SHIP_APP_ID, BURNING_SHIP_VERSION,
                                               BURNING_SHIP_DESCRIPTION};
    return kIdentity;
}

WidgetSet& TApplication::Widgets() const
{
    if (!widgetSet_) {
        throw Exception("the application is not initialized: Initialize comes before any form");
    }
    return *widgetSet_;
}

TApplication::TApplication(std::unique_ptr<WidgetSet> widgetSet)
    : TComponent(nullptr), widgetSet_(std::move(widgetSet))
{}

TApplication::~TApplication()
{
    // No thread may wake a back end that is going.
    CloseAsyncCalls();
    // Forms and their windows go before the back end they were made with.
    DestroyComponents();
}

void TApplication::Initialize()
{
    // Before anything opens a descriptor: a closed standard error would go to the first one.
    if (!OpenClosedStandardStreams()) {
        Stop("cannot open /dev/null for a closed standard input, output or error");
        return;
    }
    if (widgetSet_) {
        return;
    }
    try {
        // Before the back end, which would need a display.
        if (AnswerProgramOption()) {
            Terminate();
            return;
        }
        const WidgetSetPlugIn* backEnd = WidgetSetPlugIn::Plugged();
        if (backEnd == nullptr) {
            throw Exception("no window-system back end is plugged into the program");
        }
        std::unique_ptr<WidgetSet> widgetSet = backEnd->Create();
        const std::scoped_lock lock(asyncMutex_);
        widgetSet_ = std::move(widgetSet);
    } catch (const std::exception& error) {
        Fail(error);
    } catch (...) {
        Stop("an unknown error stopped the start-up");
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
        if (form->OnCreate) {
            form->OnCreate(form);
        }
    } catch (const std::exception& error) {
        delete form; // NOLINT(cppcoreguidelines-owning-memory): half-built, never handed out
        Fail(error);
        return nullptr;
    } catch (...) {
        delete form; // NOLINT(cppcoreguidelines-owning-memory): half-built, never handed out
        Stop("an unknown error stopped the start-up");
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
    // The events themselves are guarded one by one; this catches what showing the window and
    // the loop around them raise.
    try {
        mainForm_->Show();
        widgetSet_->Run(*this);
    } catch (const std::exception& error) {
        Fail(error);
    } catch (...) {
        Stop("an unknown error stopped the program");
    }
}

void TApplication::Terminate() noexcept
{
    terminated_ = true;
    CloseAsyncCalls();
}

void TApplication::CloseAsyncCalls() noexcept
{
    std::vector<std::function<void()>> dropped;
    {
        const std::scoped_lock lock(asyncMutex_);
        asyncClosed_ = true;
        dropped.swap(asyncCalls_);
    }
    // What the calls hold is freed here, without the lock: freeing it may queue again.
}

void TApplication::QueueAsyncCall(std::function<void()> call)
{
    const std::scoped_lock lock(asyncMutex_);
    if (asyncClosed_ || !call) {
        return;
    }
    asyncCalls_.push_back(std::move(call));
    // Under the lock, so that the back end cannot go between the check and the wake.
    if (widgetSet_) {
        widgetSet_->WakeForAsyncCalls();
    }
}

std::size_t TApplication::ProcessAsyncCalls()
{
    std::vector<std::function<void()>> calls;
    {
        const std::scoped_lock lock(asyncMutex_);
        calls.swap(asyncCalls_);
    }
    std::size_t ran = 0;
    for (std::function<void()>& call : calls) {
        // A call that ended the application drops the ones after it.
        if (terminated_) {
            break;
        }
        HandleEvent(call);
        ++ran;
    }
    if (ran > 0 && widgetSet_) {
        widgetSet_->PresentAll();
    }
    return ran;
}

void TApplication::Fail(const std::exception& error) noexcept
{
    Stop(Describe(error));
}

void TApplication::Stop(std::string_view message) noexcept
{
    exitCode_ = 1;
    Terminate();
    ShowFatal(message);
}

void TApplication::EventFailed() noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        // The surface changes size only once it has the memory for it, so a resize that fails
        // keeps the picture; a drawing stopped part-way keeps the rows it finished.
        try {
            widgetSet_->ShowWarning(kEventOutOfMemory);
        } catch (...) {
            WriteToStandardError(kEventOutOfMemory);
        }
    } catch (const std::exception& error) {
        Fail(error);
    } catch (...) {
        Stop("an unknown error stopped the program");
    }
}

void TApplication::ShowFatal(std::string_view message) noexcept
{
    try {
        if (widgetSet_) {
            widgetSet_->ShowError(message);
            return;
        }
    } catch (...) { // NOLINT(bugprone-empty-catch): standard error says it below
    }
    WriteToStandardError(message);
}

} // namespace toolkit
