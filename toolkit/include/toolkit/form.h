// SPDX-License-Identifier: MIT
// TForm: a top-level window. It holds its controls' retained surface and its window-system peer,
// and routes the window system's mouse and keys to its controls: the back end hands each event
// to the form as the window system gives it, and the form decides who sees it, the same for
// every back end.
#pragma once

#include "toolkit/component.h"
#include "toolkit/events.h"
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
class TPopupMenu;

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

    // Called once the form is made from its description and before it is shown: where a
    // program sets what the description cannot say.
    TNotifyEvent OnCreate;
    // When set, OnKeyDown and OnKeyPress see every key before the focused control does.
    [[nodiscard]] bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool keyPreview) { keyPreview_ = keyPreview; }
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    // The menu of a right click where no control has one of its own.
    [[nodiscard]] TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

    // The control with the keyboard focus, as the back end reports it; null for none.
    [[nodiscard]] TControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TControl* control) { activeControl_ = control; }
    // The control that holds the mouse from a press until every button is up; null for none.
    [[nodiscard]] TControl* MouseCapture() const { return capture_; }
    // The topmost control at a client point (the one made last), or null.
    [[nodiscard]] TControl* ControlAt(int x, int y) const;

    // The back end's mouse, in client pixels of the form. A press goes to the control under the
    // pointer, which then holds the mouse: it gets the moves and the releases, wherever they
    // are, until no button is held. Moves without a hold go to the control under the pointer.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // A wheel turn of delta 120ths of a notch, positive away from the user, to the control that
    // holds the mouse or else the one under the pointer; true when it was used.
    bool MouseWheel(TShiftState shift, int delta, int x, int y);
    // The window system took the mouse away (another window grabbed it): the control that held
    // it gets no release.
    void CancelMouseCapture();
    // Pops the menu of the control at a client point, else the form's, at that point; false
    // when there is none. Back ends call it at the platform's moment: the drawn controls (X11)
    // at the right button's press, Win32 at WM_CONTEXTMENU, Qt at its context-menu event.
    bool ContextPopup(int x, int y);

    // The back end's keys, while the window has the keyboard focus. With KeyPreview, or with no
    // control focused, OnKeyDown sees the key first. The Menu key (or Shift+F10) left over pops
    // the focused control's menu, else the form's, at the control's centre (else the client
    // area's). Returns the key left for the focused control: 0 when it has been taken.
    TKey KeyDown(TKey key, TShiftState shift);
    // A character typed, as KeyDown; the character left for the focused control, 0 if taken.
    char CharTyped(char key);

private:
    friend class TControl;
    friend class TPopupMenu;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // A control moved or changed size: the surface keeps the pixels of all the controls' area.
    void ControlMoved();
    // What a control shows changed: the window shows it again.
    void ControlChanged(TControl& control);
    // No control may keep a menu that is gone.
    void MenuDestroyed(const TPopupMenu& menu);
    [[nodiscard]] bool PopupAt(TComponent* source, TPopupMenu* menu, Point at);

    TApplication& application_;
    int left_ = 0;
    int top_ = 0;
    std::string caption_;
    std::vector<TControl*> controls_;
    Surface surface_;
    std::unique_ptr<FormPeer> peer_;
    bool keyPreview_ = false;
    TPopupMenu* popupMenu_ = nullptr;
    TControl* activeControl_ = nullptr;
    TControl* capture_ = nullptr;
    // The buttons held, as presses and releases reported them.
    TShiftState held_;
};

} // namespace toolkit
