// SPDX-License-Identifier: MIT
// The form window, its buttons and labels, and one small handler per event that the form handles
// itself: Qt's events become the form's mouse, wheel, keys and context menu. No exception may
// unwind through Qt's frames: each handler hands it to the application.
#include "qt_form_peer.h"

#include "qt_surface_image.h"
#include "qt_widget_set.h"
#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/popup_menu.h"
#include "toolkit/tab_order.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QString>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace toolkit {

namespace {

QRect ToQRect(const Rect& rect)
{
    return {rect.left, rect.top, rect.Width(), rect.Height()};
}

// Every event reaches the form through the application, which keeps its errors from leaving
// Qt's event loop; once the application has ended, so does the loop.
template <class Handler> void Guarded(TForm& form, Handler&& handler)
{
    TApplication& application = form.Application();
    application.HandleEvent(std::forward<Handler>(handler));
    if (application.Terminated()) {
        QCoreApplication::quit();
    }
}

// An input event, and what its handlers drew shown.
template <class Handler> void Delivered(TForm& form, Handler&& handler)
{
    Guarded(form, [&] {
        std::forward<Handler>(handler)();
        form.Present();
    });
}

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift;
    const auto add = [&shift](bool held, TShiftStateFlag flag) {
        if (held) {
            shift = shift | flag;
        }
    };
    add(modifiers.testFlag(Qt::ShiftModifier), ssShift);
    add(modifiers.testFlag(Qt::ControlModifier), ssCtrl);
    add(modifiers.testFlag(Qt::AltModifier), ssAlt);
    add(buttons.testFlag(Qt::LeftButton), ssLeft);
    add(buttons.testFlag(Qt::RightButton), ssRight);
    add(buttons.testFlag(Qt::MiddleButton), ssMiddle);
    return shift;
}

std::optional<TMouseButton> ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return std::nullopt;
    }
}

// The client pixel under a logical position, which is fractional at fractional device ratios.
Point PixelAt(const QPointF& position)
{
    return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
}

// Windows' codes of keys that input.h leaves unnamed: F1 to F24 and the keypad's digits.
constexpr TKey kF1 = 0x70;
constexpr TKey kNumpad0 = 0x60;

// The virtual key of a Qt key; vkNone for a key that has none here (its character still counts).
TKey VirtualKey(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    // Qt numbers letters and digits by their upper-case ASCII codes, as the virtual keys do.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return static_cast<TKey>(key);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return static_cast<TKey>(keypad ? kNumpad0 + (key - Qt::Key_0) : key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return static_cast<TKey>(kF1 + (key - Qt::Key_F1));
    }
    switch (key) {
    case Qt::Key_Backspace:
        return vkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vkReturn;
    case Qt::Key_Shift:
        return vkShift;
    case Qt::Key_Control:
        return vkControl;
    case Qt::Key_Alt:
        return vkAlt;
    case Qt::Key_Escape:
        return vkEscape;
    case Qt::Key_Space:
        return vkSpace;
    case Qt::Key_PageUp:
        return vkPageUp;
    case Qt::Key_PageDown:
        return vkPageDown;
    case Qt::Key_End:
        return vkEnd;
    case Qt::Key_Home:
        return vkHome;
    case Qt::Key_Left:
        return vkLeft;
    case Qt::Key_Up:
        return vkUp;
    case Qt::Key_Right:
        return vkRight;
    case Qt::Key_Down:
        return vkDown;
    case Qt::Key_Insert:
        return vkInsert;
    case Qt::Key_Delete:
        return vkDelete;
    case Qt::Key_Menu:
        return vkApps;
    // The key, not the character: + is the = key shifted, { the [ key.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return keypad ? vkAdd : vkOemPlus;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return keypad ? vkSubtract : vkOemMinus;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return vkOem4;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return vkOem6;
    default:
        return vkNone;
    }
}

// The printable ASCII character that the key typed, else 0.
char TypedCharacter(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.size() != 1) {
        return 0;
    }
    const char16_t typed = text.front().unicode();
    return typed >= 0x20 && typed < 0x7F ? static_cast<char>(typed) : char{0};
}

} // namespace

// The form's client area. It paints nothing of its own: every pixel comes from the surface.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm& form) : form_(form)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setWindowTitle(QString::fromStdString(form.Caption()));
        // Moves without a button held reach the form too, as on the other platforms.
        setMouseTracking(true);
    }

    // The form sees a button's keys before the button does, and learns where the focus is.
    void WatchButton(QPushButton& widget, TButton& button)
    {
        buttons_.emplace_back(&widget, &button);
        widget.installEventFilter(this);
    }

    // What was drawn on the surface here is shown at the next paint.
    void Present(const Rect& dirty)
    {
        if (image_.Update(form_.ClientSurface(), dirty, devicePixelRatioF())) {
            update();
        } else {
            update(ToQRect(dirty));
        }
        shown_ = false;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Guarded(form_, [&] {
            QPainter painter(this);
            image_.Paint(painter, form_.ClientSurface(), event->rect(), devicePixelRatioF());
            shown_ = true;
        });
    }

    // The widget's own size, not the event's: when several resizes come in one read, Qt gives
    // the widget its last size at the first event and sends no event for the last.
    void resizeEvent(QResizeEvent* /*event*/) override
    {
        Guarded(form_, [&] {
            const QSize size = this->size();
            if (size.width() != form_.ClientWidth() || size.height() != form_.ClientHeight()) {
                form_.ClientResized(size.width(), size.height());
                form_.Present();
            }
        });
    }

    // Qt holds the mouse for this widget from a press until every button is up.
    void mousePressEvent(QMouseEvent* event) override
    {
        const std::optional<TMouseButton> button = ButtonOf(event->button());
        if (!button) {
            event->ignore();
            return;
        }
        Delivered(form_, [&] {
            // A hold whose release went elsewhere (to a dialog opened during it) ends here.
            if (form_.MouseCapture() != nullptr && (event->buttons() & ~event->button()) == 0) {
                form_.CancelMouseCapture();
            }
            const Point at = PixelAt(event->position());
            form_.MouseDown(*button, ShiftOf(event->modifiers(), event->buttons()), at.x, at.y);
        });
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        Delivered(form_, [&] {
            const Point at = PixelAt(event->position());
            form_.MouseMove(ShiftOf(event->modifiers(), event->buttons()), at.x, at.y);
        });
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const std::optional<TMouseButton> button = ButtonOf(event->button());
        if (!button) {
            event->ignore();
            return;
        }
        Delivered(form_, [&] {
            const Point at = PixelAt(event->position());
            form_.MouseUp(*button, ShiftOf(event->modifiers(), event->buttons()), at.x, at.y);
        });
    }

    // Qt counts in the units of the form (120 a notch, positive away from the user) and hands
    // a high-resolution wheel's parts as they come: the form adds them up.
    void wheelEvent(QWheelEvent* event) override
    {
        const int delta = event->angleDelta().y();
        bool used = false;
        if (delta != 0) {
            Delivered(form_, [&] {
                const Point at = PixelAt(event->position());
                used = form_.MouseWheel(ShiftOf(event->modifiers(), event->buttons()), delta, at.x,
                                        at.y);
            });
        }
        event->setAccepted(used);
    }

    // A right click; on a button too, which passes the event to its window. The keyboard's
    // requests (the Menu key) come as that key as well, and the form pops its menu from the key.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (event->reason() == QContextMenuEvent::Keyboard) {
            return;
        }
        Delivered(form_, [&] { (void)form_.ContextPopup(event->pos().x(), event->pos().y()); });
    }

    // Keys reach the window itself when no button has the focus; those a button passes on were
    // the form's already.
    void keyPressEvent(QKeyEvent* event) override
    {
        QWidget* focused = focusWidget();
        if ((focused != nullptr && focused != this) || !TakeKey(*event)) {
            event->ignore();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            return TakeKey(dynamic_cast<QKeyEvent&>(*event));
        }
        if (event->type() == QEvent::FocusIn) {
            const auto found = std::ranges::find_if(
                buttons_, [watched](const auto& entry) { return entry.first == watched; });
            if (found != buttons_.end()) {
                form_.SetActiveControl(found->second);
            }
        }
        return false;
    }

    // The form decides: closing the main form ends the program. A picture drawn just before is
    // shown first: the loop ends without the paint that was to show it.
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        Guarded(form_, [&] {
            if (!shown_ && isVisible()) {
                repaint();
            }
            form_.Close();
        });
    }

private:
    // The key to the form, then its character: true when the form took it, so that the focused
    // button never sees it. Space and Enter, left alone, press the button.
    bool TakeKey(const QKeyEvent& event)
    {
        bool taken = false;
        Delivered(form_, [&] {
            const TShiftState shift = ShiftOf(event.modifiers(), QGuiApplication::mouseButtons());
            const TKey key = VirtualKey(event);
            if (key != vkNone && form_.KeyDown(key, shift) == vkNone) {
                taken = true;
                return;
            }
            const char typed = TypedCharacter(event);
            taken = typed != 0 && form_.CharTyped(typed) == 0;
        });
        // A key that ended the program or failed goes no further either.
        return taken || form_.Application().Terminated();
    }

    TForm& form_;
    SurfaceImage image_;
    bool shown_ = true;
    std::vector<std::pair<QObject*, TButton*>> buttons_;
};

namespace {

// A form is a frame to assistive technologies, as the windows of other toolkits are; Qt would
// call a plain top-level widget a filler.
QAccessibleInterface* FormAccessible(const QString& /*className*/, QObject* object)
{
    auto* window = dynamic_cast<FormWindow*>(object);
    // Qt owns the interfaces it is given.
    return window == nullptr ? nullptr : new QAccessibleWidget(window, QAccessible::Window);
}

} // namespace

void QtFormPeer::InstallAccessibility()
{
    QAccessible::installFactory(FormAccessible);
}

QtFormPeer::QtFormPeer(TForm& form, QtWidgetSet& widgets)
    : form_(form), widgets_(widgets), window_(std::make_unique<FormWindow>(form))
{
    // Left and Top place the window's frame, where the platform lets a program place it.
    window_->move(form.Left(), form.Top());
    window_->resize(form.ClientWidth(), form.ClientHeight());
    CreateButtons();
    CreateLabels();
    widgets_.Register(*this);
}

QtFormPeer::~QtFormPeer()
{
    widgets_.Unregister(*this);
}

// Tab order is the order in which the buttons are made; the first has the focus from the start.
void QtFormPeer::CreateButtons()
{
    for (TButton* button : ButtonsInTabOrder(form_)) {
        auto pushButton =
            std::make_unique<QPushButton>(QString::fromStdString(button->Caption()), window_.get());
        // Exactly the stored place and size, whatever the style would ask for.
        pushButton->setGeometry(ToQRect(button->BoundsRect()));
        // Enter clicks the focused button, as in a dialog box.
        pushButton->setAutoDefault(true);
        TForm& form = form_;
        QObject::connect(pushButton.get(), &QPushButton::clicked, [&form, button] {
            Guarded(form, [&] {
                button->Click();
                form.Present();
            });
        });
        QObject::connect(pushButton.get(), &QPushButton::pressed,
                         [&form, button] { Guarded(form, [&] { button->Pressed(); }); });
        window_->WatchButton(*pushButton, *button);
        if (buttons_.empty()) {
            pushButton->setFocus();
            form_.SetActiveControl(button);
        }
        buttons_.push_back(std::move(pushButton));
    }
}

// A label's text is plain, never Qt's rich text; the mouse goes through it to the form.
void QtFormPeer::CreateLabels()
{
    for (TControl* control : form_.Controls()) {
        auto* label = dynamic_cast<TLabel*>(control);
        if (label == nullptr) {
            continue;
        }
        auto widget = std::make_unique<QLabel>(window_.get());
        widget->setTextFormat(Qt::PlainText);
        widget->setText(FromUtf8(label->Caption()));
        widget->setGeometry(ToQRect(label->BoundsRect()));
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        labels_.push_back({label, std::move(widget)});
    }
}

void QtFormPeer::ControlChanged(TControl& control)
{
    for (const LabelWidget& shown : labels_) {
        if (shown.label == &control) {
            shown.widget->setText(FromUtf8(shown.label->Caption()));
        }
    }
}

// Qt's menu, owned by the window so that it opens over it on every platform (a Wayland popup
// needs its parent); each item's key is shown beside it, and works while the menu is open.
std::optional<std::size_t> QtFormPeer::ShowPopupMenu(const TPopupMenu& menu, Point at)
{
    if (!window_) {
        return std::nullopt;
    }
    QMenu popup(window_.get());
    std::vector<QAction*> actions;
    for (const TMenuItem* item : menu.Items()) {
        if (item->IsSeparator()) {
            actions.push_back(popup.addSeparator());
            continue;
        }
        QAction* action = popup.addAction(FromUtf8(item->Caption()));
        if (!item->ShortCut().empty()) {
            action->setShortcut(
                QKeySequence::fromString(FromUtf8(item->ShortCut()), QKeySequence::PortableText));
            action->setShortcutContext(Qt::WidgetShortcut);
            action->setShortcutVisibleInContextMenu(true);
        }
        action->setEnabled(item->Enabled());
        actions.push_back(action);
    }
    const QAction* chosen = popup.exec(window_->mapToGlobal(QPoint(at.x, at.y)));
    const auto found = std::ranges::find(actions, chosen);
    if (chosen == nullptr || found == actions.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - actions.begin());
}

QWidget* QtFormPeer::Window() const
{
    return window_.get();
}

void QtFormPeer::DestroyWindow()
{
    labels_.clear();
    buttons_.clear();
    window_.reset();
}

// Shown, the form is the active window, as it is on Windows: a window manager may hand it the
// focus anyway, but without one only the program asks for it.
void QtFormPeer::Show()
{
    if (window_) {
        window_->show();
        window_->activateWindow();
    }
}

void QtFormPeer::Hide()
{
    if (window_) {
        window_->hide();
    }
}

void QtFormPeer::Present(const Rect& dirty)
{
    if (window_) {
        window_->Present(dirty);
    }
}

} // namespace toolkit
