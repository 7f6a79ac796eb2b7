// SPDX-License-Identifier: MIT
// TApplication: owns the forms and the window-system back end, and runs the event loop.
#pragma once

#include "toolkit/component.h"
#include "toolkit/form_class.h"
#include "toolkit/identity.h"
#include "toolkit/widget_set.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace toolkit {

// When set, CreateForm makes a form class only from its stored description (TForm::CreateNew
// makes a form without one). When clear, only a form class without fields can do without one.
extern bool RequireDerivedFormResource;

class TApplication : public TComponent {
public:
    // Without a back end, Initialize makes the one plugged into the program.
    explicit TApplication(std::unique_ptr<WidgetSet> widgetSet = nullptr);
    ~TApplication() override;

    // Makes the back end, first giving any closed standard stream /dev/null, so that no file or
    // connection the program opens becomes its standard error. Given --help or --version, the
    // program answers on standard output instead and ends, with exit code 0. Without a back end
    // plugged in, the application ends with exit code 1.
    void Initialize();

    // Creates a form of class Form, owned by the application, from its stored description, and
    // stores it in reference. The first form created is the main form. On failure the error is
    // shown, reference stays null and the application ends with exit code 1.
    template <class Form> void CreateForm(Form*& reference)
    {
        static_assert(std::is_base_of_v<TForm, Form>);
        reference = static_cast<Form*>(CreateForm(Form::Published(), [this] {
            return static_cast<TForm*>(new Form(this)); // NOLINT(cppcoreguidelines-owning-memory)
        }));
    }

    // Shows the main form and dispatches events until the application ends.
    void Run();
    // Ends the application: Run returns, and calls queued from now on are dropped.
    void Terminate() noexcept;
    [[nodiscard]] bool Terminated() const { return terminated_; }
    [[nodiscard]] int ExitCode() const { return exitCode_; }
    [[nodiscard]] TForm* MainForm() const { return mainForm_; }
    // The back end; throws Exception before Initialize has made it.
    [[nodiscard]] WidgetSet& Widgets() const;
    [[nodiscard]] static const ProgramIdentity& Identity();

    // Work for the event loop's thread, from any thread: the call runs there soon, guarded as an
    // event is, and what it drew is shown. Calls queued once the application has ended, or still
    // waiting then, are dropped.
    void QueueAsyncCall(std::function<void()> call);
    // The back end, on the event loop's thread once woken (WidgetSet::WakeForAsyncCalls): runs
    // the calls queued so far, in order, and shows what they drew. How many ran.
    std::size_t ProcessAsyncCalls();

    // Shows the error and ends the application with exit code 1.
    void Fail(const std::exception& error) noexcept;

    // Hands one event of the window system to the program; nothing that handle throws goes
    // further. An allocation that fails only loses this event: one warning, and the program goes
    // on with what it showed. Any other error ends the program, as Fail does.
    template <class Handle> void HandleEvent(Handle&& handle) noexcept
    {
        try {
            std::forward<Handle>(handle)();
        } catch (...) {
            EventFailed();
        }
    }

private:
    // The part of HandleEvent that tells the errors apart; called while one is being handled.
    void EventFailed() noexcept;
    // Fail with a message of its own, which needs no memory to pass on.
    void Stop(std::string_view message) noexcept;
    void ShowFatal(std::string_view message) noexcept;

    TForm* CreateForm(const FormClass& formClass, const std::function<TForm*()>& make);

    // Drops the queued calls and takes no more.
    void CloseAsyncCalls() noexcept;

    std::unique_ptr<WidgetSet> widgetSet_;
    // Guards the queue and, for the threads that queue, widgetSet_ and asyncClosed_.
    std::mutex asyncMutex_;
    std::vector<std::function<void()>> asyncCalls_;
    bool asyncClosed_ = false;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    int exitCode_ = 0;
};

// The program's application object.
extern TApplication* const Application;

} // namespace toolkit
