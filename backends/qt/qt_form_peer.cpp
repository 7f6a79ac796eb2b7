// SPDX-License-Identifier: MIT
// The form window's creation, its buttons, and one small handler per event that the form handles
// itself. No exception may unwind through Qt's frames: each handler hands it to the application.
#include "qt_form_peer.h"

#include "parallel/pool.h"
#include "qt_surface_painter.h"
#include "qt_widget_set.h"
#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/form.h"
#include "toolkit/tab_order.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

namespace toolkit {

namespace {

QRect ToQRect(const Rect& rect)
{
    return {rect.left, rect.top, rect.Width(), rect.Height()};
}

// Every event reaches the form through the application, which keeps its errors from leaving
// Qt's event loop.
template <class Handler> void Guarded(TForm& form, Handler&& handler)
{
    form.Application().HandleEvent(std::forward<Handler>(handler));
}

} // namespace

// The form's client area, or on X11 the part of it that the controls reach. It paints nothing of
// its own: every pixel comes from the surface.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm& form) : form_(form)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setWindowTitle(QString::fromStdString(form.Caption()));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Guarded(form_, [&] {
            QPainter painter(this);
            PaintSurface(painter, form_.ClientSurface(), event->rect(), devicePixelRatioF());
        });
    }

    void resizeEvent(QResizeEvent* event) override
    {
        // Embedded, it follows the frame's size, not the other way round.
        if (embedded_) {
            return;
        }
        Guarded(form_, [&] {
            const QSize size = event->size();
            if (size.width() != form_.ClientWidth() || size.height() != form_.ClientHeight()) {
                form_.ClientResized(size.width(), size.height());
            }
        });
    }

    // The form decides: closing the main form ends the program.
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        Guarded(form_, [&] { form_.Close(); });
    }

public:
    void SetEmbedded() { embedded_ = true; }

private:
    TForm& form_;
    bool embedded_ = false;
};

namespace {

xcb_connection_t* XConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

// The colour as a pixel of the window's visual, whatever its masks. Qt's windows are TrueColor.
std::uint32_t PixelOf(xcb_connection_t* connection, xcb_window_t window, Pixel colour)
{
    // xcb's replies are the caller's to free.
    const auto release = [](void* reply) {
        std::free(reply); // NOLINT(*-no-malloc,*-owning-memory)
    };
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(release)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr),
        release);
    if (!attributes) {
        return colour;
    }
    const xcb_visualid_t visual = attributes->visual;
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem != 0;
         xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem != 0;
             xcb_depth_next(&depth)) {
            for (auto type = xcb_depth_visuals_iterator(depth.data); type.rem != 0;
                 xcb_visualtype_next(&type)) {
                if (type.data->visual_id != visual) {
                    continue;
                }
                // Each 8-bit component scaled into its mask.
                const auto component = [](std::uint32_t value, std::uint32_t mask) {
                    if (mask == 0) {
                        return std::uint32_t{0};
                    }
                    const int shift = std::countr_zero(mask);
                    const std::uint32_t top = mask >> shift;
                    return ((value * top + 127U) / 255U) << shift;
                };
                return component((colour >> 16) & 0xFFU, type.data->red_mask) |
                       component((colour >> 8) & 0xFFU, type.data->green_mask) |
                       component(colour & 0xFFU, type.data->blue_mask);
            }
        }
    }
    return colour;
}

} // namespace

// The X11 top-level: a bare native window, without a backing store, that the X server fills
// with the form's colour wherever its embedded form window does not reach. It answers for the
// form what a top-level answers: its size, its close, its keys and its accessible tree.
class FormFrame : public QWindow {
public:
    FormFrame(TForm& form, FormWindow& content) : form_(form), content_(content)
    {
        setTitle(QString::fromStdString(form.Caption()));
        setGeometry(form.Left(), form.Top(), form.ClientWidth(), form.ClientHeight());
        create();
        if (xcb_connection_t* connection = XConnection()) {
            const auto window = static_cast<xcb_window_t>(winId());
            const std::uint32_t pixel =
                PixelOf(connection, window, form.ClientSurface().Background());
            xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXEL, &pixel);
        }
        content_.SetEmbedded();
        content_.winId();
        content_.windowHandle()->setParent(this);
        // The form window is active while the frame has the focus: Qt would make active only a
        // top-level widget, and the frame is none. After Qt's own choice, which comes first.
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
                         [this](QWindow* focused) {
                             if (focused == this || focused == content_.windowHandle()) {
                                 QApplication::setActiveWindow(&content_);
                             }
                         });
        FitContent();
    }

    // The form window covers what the controls reach within the client area, a pixel more so
    // that every device pixel of the last surface pixel is its own at any scale.
    void FitContent()
    {
        const Rect extent = form_.ClientSurface().Extent();
        const int width = std::clamp(extent.right + 1, 1, std::max(1, form_.ClientWidth()));
        const int height = std::clamp(extent.bottom + 1, 1, std::max(1, form_.ClientHeight()));
        if (content_.geometry() != QRect(0, 0, width, height)) {
            content_.setGeometry(0, 0, width, height);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        Guarded(form_, [&] {
            const QSize size = event->size();
            if (size.width() != form_.ClientWidth() || size.height() != form_.ClientHeight()) {
                form_.ClientResized(size.width(), size.height());
            }
            FitContent();
        });
    }

    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            // The form decides: closing the main form ends the program.
            event->ignore();
            Guarded(form_, [&] { form_.Close(); });
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            // Keys that reach the frame itself (the pointer outside the controls, without a
            // window manager) go where they would have gone in a single window.
            QCoreApplication::sendEvent(content_.windowHandle(), event);
            return true;
        default:
            return QWindow::event(event);
        }
    }

    [[nodiscard]] QAccessibleInterface* accessibleRoot() const override
    {
        return QAccessible::queryAccessibleInterface(&content_);
    }

private:
    TForm& form_;
    FormWindow& content_;
};

namespace {

// A form is a frame to assistive technologies, as the windows of other toolkits are; Qt would
// call a plain top-level widget a filler. On the screen it is the whole client area, its frame's
// where the form window is embedded in one.
class FormAccessibleWidget : public QAccessibleWidget {
public:
    explicit FormAccessibleWidget(QWidget* window) : QAccessibleWidget(window, QAccessible::Window)
    {}

    [[nodiscard]] QRect rect() const override
    {
        const QWindow* handle = widget()->windowHandle();
        const QWindow* frame = handle == nullptr ? nullptr : handle->parent();
        return frame == nullptr ? QAccessibleWidget::rect() : frame->geometry();
    }
};

QAccessibleInterface* FormAccessible(const QString& /*className*/, QObject* object)
{
    auto* window = dynamic_cast<FormWindow*>(object);
    // Qt owns the interfaces it is given.
    return window == nullptr ? nullptr : new FormAccessibleWidget(window);
}

} // namespace

void QtFormPeer::InstallAccessibility()
{
    QAccessible::installFactory(FormAccessible);
}

QtFormPeer::QtFormPeer(TForm& form, QtWidgetSet& widgets)
    : form_(form), widgets_(widgets), window_(std::make_unique<FormWindow>(form))
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        frame_ = std::make_unique<FormFrame>(form, *window_);
    } else {
        // Left and Top place the window's frame, where the platform lets a program place it.
        window_->move(form.Left(), form.Top());
        window_->resize(form.ClientWidth(), form.ClientHeight());
    }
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
        // A click's drawing comes with the release: the workers get going meanwhile.
        QObject::connect(pushButton.get(), &QPushButton::pressed,
                         [] { parallel::Pool::Process().Wake(); });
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
    frame_.reset();
}

void QtFormPeer::Show()
{
    if (window_) {
        window_->show();
    }
    if (frame_) {
        frame_->show();
        frame_->requestActivate();
    }
}

void QtFormPeer::Hide()
{
    if (frame_) {
        frame_->hide();
    }
    if (window_) {
        window_->hide();
    }
}

// At once, not at the next turn of the event loop: a close that follows a click must find the
// picture shown.
void QtFormPeer::Present(const Rect& dirty)
{
    if (frame_) {
        frame_->FitContent();
    }
    if (window_) {
        window_->repaint(ToQRect(dirty));
    }
}

} // namespace toolkit
