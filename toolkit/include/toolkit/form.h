// SPDX-License-Identifier: MIT
// TForm: a top-level window. It holds its controls' retained surface and its window-system peer.
#pragma once

#include "toolkit/component.h"
#include "toolkit/surface.h"
#include "toolkit/widget_set.h"

#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace toolkit {

class TApplication;
class TControl;

class TForm : public TComponent {
public:
    // The application that the form belongs to is its owner, or else the program's application.
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // A form of class Form made without a stored description, owned by the application, for a
    // form whose controls the program makes itself; a description's form comes from
    // TApplication::CreateForm. Throws Exception before Initialize has made the back end.
    template <class Form = TForm> [[nodiscard]] static Form* CreateNew(TApplication& application)
    {
        static_assert(std::is_base_of_v<TForm, Form>);
        // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the application frees it
        return new Form(&application);
    }

    [[nodiscard]] int Left() const { return left_; }
    [[nodiscard]] int Top() const { return top_; }
    void SetLeft(int left) { left_ = left; }
    void SetTop(int top) { top_ = top; }
    [[nodiscard]] int ClientWidth() const { return surface_.Width(); }
    [[nodiscard]] int ClientHeight() const { return surface_.Height(); }
    void SetClientWidth(int width) { surface_.Resize(width, surface_.Height()); }
    void SetClientHeight(int height) { surface_.Resize(surface_.Width(), height); }
    [[nodiscard]] const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }

    [[nodiscard]] TApplication& Application() const { return application_; }
    [[nodiscard]] std::span<TControl* const> Controls() const { return controls_; }
    [[nodiscard]] Surface& ClientSurface() { return surface_; }
    [[nodiscard]] FormPeer* Peer() const { return peer_.get(); }

    // Creates the window on first use and shows it.
    void Show();
    // Hides the window; closing the application's main form ends the application.
    void Close();

    // Called by the peer when the window system has resized the client area.
    void ClientResized(int width, int height);
    // Shows on screen what was drawn since the last call.
    void Present();

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // A control moved or changed size: the surface keeps the pixels of all the controls' area.
    void ControlMoved();

    TApplication& application_;
    int left_ = 0;
    int top_ = 0;
    std::string caption_;
    std::vector<TControl*> controls_;
    Surface surface_;
    std::unique_ptr<FormPeer> peer_;
};

} // namespace toolkit
