// SPDX-License-Identifier: MIT
// Starting Qt on the chosen platform, the program's identity and icon for it, the event loop and
// the calls queued for it from other threads, Qt's save dialog and clipboard, and what happens
// when Qt gives up: its fatal messages and its exit on a lost display become one line on standard
// error and status 1.
#include "qt_widget_set.h"

#include "qt_environment.h"
#include "qt_form_peer.h"
#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/pixel_image.h"
#include "toolkit/save_dialog.h"
#include "window_icon.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace toolkit {

namespace {

// What the exit handler says when Qt ends the program from inside the event loop: Qt calls
// exit() there only once its connection to the display is gone.
std::string lostConnectionMessage;
bool dispatching = false;

void WriteLine(const std::string& text)
{
    const std::string line = std::string(TApplication::Identity().name) + ": " + text + "\n";
    (void)std::fputs(line.c_str(), stderr);
}

void OnExitWhileDispatching()
{
    if (dispatching) {
        WriteLine(lostConnectionMessage);
        // The display is gone: tearing down windows on it would only wait or fail.
        (void)std::fflush(stderr);
        _exit(1);
    }
}

// Qt's messages carry the program's name like its own; a fatal one ends the program with status
// 1 instead of an abort and a core dump. So does a thread that Qt could not start: it goes on
// without it and waits for ever for the first answer that thread was to give (its D-Bus
// connection's, its display's events).
void OnQtMessage(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message)
{
    // Outside a desktop session (a test, a service) Qt settles on /tmp/runtime-<user> by itself:
    // nothing for the user to do.
    if (type == QtWarningMsg && message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) {
        return;
    }
    const bool noThread = message.startsWith("QThread::start: Thread creation error");
    WriteLine(noThread ? "Qt could not start a thread it needs (" + message.toStdString() +
                             "): the program cannot go on"
                       : message.toStdString());
    if (type == QtFatalMsg || noThread) {
        (void)std::fflush(stderr);
        _exit(1);
    }
}

QIcon WindowIcon()
{
    QIcon icon;
    std::span<const unsigned long> rest = WindowIconProperty();
    while (rest.size() >= 2) {
        const auto width = static_cast<int>(rest[0]);
        const auto height = static_cast<int>(rest[1]);
        const std::size_t count =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (width <= 0 || height <= 0 || rest.size() - 2 < count) {
            break;
        }
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                row[x] = static_cast<QRgb>(rest[2 + static_cast<std::size_t>(y * width + x)]);
            }
        }
        icon.addPixmap(QPixmap::fromImage(image));
        rest = rest.subspan(2 + count);
    }
    return icon;
}

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The program's name as Qt's first argument: X11's instance name of the windows. Whatever the
// program was started with stays out of Qt's option parsing.
std::vector<std::string> QtArguments(const QtPlatform& platform)
{
    return {std::string(TApplication::Identity().name), "-platform", platform.plugin};
}

// argv as Qt takes it, null-terminated, over arguments that outlive Qt.
std::vector<char*> ArgumentPointers(std::vector<std::string>& arguments)
{
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// What to say should Qt lose its display, once Qt has chosen one of those it was given.
std::string LostConnectionMessage()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) {
        const std::string display = EnvironmentVariable("WAYLAND_DISPLAY");
        return "lost the connection to the Wayland compositor \"" +
               (display.empty() ? std::string("WAYLAND_SOCKET") : display) + "\"";
    }
    if (platform == QLatin1String("xcb")) {
        return "lost the connection to the X server \"" + EnvironmentVariable("DISPLAY") + "\"";
    }
    return "lost the connection to the display of Qt's platform \"" + platform.toStdString() + "\"";
}

QEvent::Type WakeEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Lives on the loop's thread and runs the wake there.
class WakeReceiver : public QObject {
public:
    explicit WakeReceiver(std::function<void()> wake) : wake_(std::move(wake)) {}

    bool event(QEvent* event) override
    {
        if (event->type() != WakeEventType()) {
            return QObject::event(event);
        }
        wake_();
        return true;
    }

private:
    std::function<void()> wake_;
};

// "PNG image (*.png)", as QFileDialog lists a type.
QStringList NameFilters(const std::vector<FileFilter>& filters)
{
    QStringList names;
    for (const FileFilter& filter : filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns) {
            patterns.push_back(FromUtf8(pattern));
        }
        names.push_back(FromUtf8(filter.name) + " (" + patterns.join(' ') + ")");
    }
    return names;
}

} // namespace

QtWidgetSet::QtWidgetSet()
    : platform_(ChooseQtPlatform()), arguments_(QtArguments(platform_)),
      argv_(ArgumentPointers(arguments_)), argc_(static_cast<int>(arguments_.size()))
{
    const ProgramIdentity& identity = TApplication::Identity();
    SettleQtEnvironment(WriteLine);
    // A display that goes away under a write would end the program by SIGPIPE, silently.
    (void)std::signal(SIGPIPE, SIG_IGN);
    qInstallMessageHandler(OnQtMessage);
    (void)std::atexit(OnExitWhileDispatching);

    // The class of X11 windows and the application id of Wayland windows.
    QCoreApplication::setApplicationName(FromUtf8(identity.windowClass));
    QCoreApplication::setApplicationVersion(FromUtf8(identity.version));
    QGuiApplication::setDesktopFileName(FromUtf8(identity.appId));
    qt_ = std::make_unique<QApplication>(argc_, argv_.data());
    lostConnectionMessage = LostConnectionMessage();
    QApplication::setWindowIcon(WindowIcon());
    QtFormPeer::InstallAccessibility();
    const std::scoped_lock lock(wakeMutex_);
    wakeReceiver_ = std::make_unique<WakeReceiver>([this] { RunAsyncCalls(); });
}

QtWidgetSet::~QtWidgetSet() = default;

std::unique_ptr<FormPeer> QtWidgetSet::CreateFormPeer(TForm& form)
{
    return std::make_unique<QtFormPeer>(form, *this);
}

// Qt's own loop; the form's handlers quit it once the application has ended.
void QtWidgetSet::Run(TApplication& application)
{
    dispatching = true;
    if (!application.Terminated()) {
        running_ = &application;
        // Calls queued before the loop, whose wakes found no application yet.
        wakePending_ = false;
        WakeForAsyncCalls();
        (void)QApplication::exec();
        running_ = nullptr;
    }
    dispatching = false;
    TearDown();
}

void QtWidgetSet::WakeForAsyncCalls() noexcept
{
    if (wakePending_.exchange(true)) {
        return;
    }
    try {
        const std::scoped_lock lock(wakeMutex_);
        if (wakeReceiver_) {
            // Qt's queue is thread-safe and takes the event: the receiver handles it on its
            // thread, the loop's.
            // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): Qt frees the event
            QCoreApplication::postEvent(wakeReceiver_.get(), new QEvent(WakeEventType()));
        }
    } catch (...) {
        // Without memory for the wake the next call queued tries again.
        wakePending_ = false;
    }
}

void QtWidgetSet::RunAsyncCalls()
{
    // Cleared first: a call queued from now on needs a wake of its own.
    wakePending_ = false;
    TApplication* application = running_;
    if (application == nullptr) {
        return; // a dialog's loop before Run: Run wakes again
    }
    application->HandleEvent([application] { (void)application->ProcessAsyncCalls(); });
    if (application->Terminated()) {
        QCoreApplication::quit();
    }
}

// Qt's own dialog, or the desktop's through Qt where its platform theme has one; modal to the
// form's window.
std::optional<std::string> QtWidgetSet::RunSaveDialog(const SaveDialogRequest& request)
{
    auto* owner = dynamic_cast<QtFormPeer*>(request.owner);
    QFileDialog dialog(owner != nullptr ? owner->Window() : nullptr, FromUtf8(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.filters.empty()) {
        dialog.setNameFilters(NameFilters(request.filters));
    }
    dialog.setDefaultSuffix(FromUtf8(request.defaultExt));
    if (!request.fileName.empty()) {
        dialog.selectFile(QFile::decodeName(request.fileName.c_str()));
    }
    const bool wasDispatching = dispatching;
    dispatching = true; // the dialog runs an event loop of its own
    const int answer = dialog.exec();
    dispatching = wasDispatching;
    const QStringList chosen = dialog.selectedFiles();
    if (answer != QDialog::Accepted || chosen.isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(chosen.front()).toStdString();
}

// Qt keeps the image and answers other programs' requests for it in whatever types they ask.
void QtWidgetSet::SetClipboardImage(PixelImage image)
{
    QImage picture(image.width, image.height, QImage::Format_RGB32);
    if (picture.isNull() && image.width > 0 && image.height > 0) {
        throw std::bad_alloc();
    }
    const auto width = static_cast<std::size_t>(image.width);
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < image.width; ++x) {
            row[x] =
                0xFF000000U |
                image.pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
        }
    }
    QGuiApplication::clipboard()->setImage(picture);
}

void QtWidgetSet::ShowError(std::string_view message)
{
    WriteLine(std::string(message));
    if (!qt_) {
        return;
    }
    const bool wasDispatching = dispatching;
    dispatching = true; // the box runs an event loop of its own
    QMessageBox::critical(nullptr, FromUtf8(TApplication::Identity().name), FromUtf8(message));
    dispatching = wasDispatching;
    // An error before the event loop ends the program without it.
    if (!dispatching) {
        TearDown();
    }
}

// A box would stop the program until it is dismissed; standard error does not.
void QtWidgetSet::ShowWarning(std::string_view message)
{
    WriteLine(std::string(message));
}

// Qt's own global objects go before the program's static application object, which holds the
// forms and this widget set: so the windows and Qt go as soon as the program has no more use
// for them, while Qt is still whole. Every peer registered here is one that this set made.
void QtWidgetSet::TearDown()
{
    for (FormPeer* peer : Peers()) {
        dynamic_cast<QtFormPeer&>(*peer).DestroyWindow();
    }
    {
        const std::scoped_lock lock(wakeMutex_);
        wakeReceiver_.reset();
    }
    qt_.reset();
}

} // namespace toolkit
