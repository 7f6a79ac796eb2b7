// SPDX-License-Identifier: MIT
// The form window, its buttons, and one small handler per event that the form handles itself.
// No exception may unwind through Qt's frames: each handler hands it to the application.
#include "qt_form_peer.h"

#include "qt_surface_image.h"
#include "qt_widget_set.h"
#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/form.h"
#include "toolkit/tab_order.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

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

} // namespace

// The form's client area. It paints nothing of its own: every pixel comes from the surface.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm& form) : form_(form)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setWindowTitle(QString::fromStdString(form.Caption()));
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
    TForm& form_;
    SurfaceImage image_;
    bool shown_ = true;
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
        buttons_.push_back(std::move(pushButton));
    }
    if (!buttons_.empty()) {
        buttons_.front()->setFocus();
    }
}

void QtFormPeer::DestroyWindow()
{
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
