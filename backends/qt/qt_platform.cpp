// SPDX-License-Identifier: MIT
#include "qt_platform.h"

#include "toolkit/exceptions.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace toolkit {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Connects to the X server as Qt's xcb plugin would; the reason it cannot, else nothing.
std::optional<std::string> ProbeX(QtPlatform& platform)
{
    platform.display = Environment("DISPLAY");
    if (platform.display.empty()) {
        return "DISPLAY is not set";
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error != 0) {
        return "cannot open the X display \"" + platform.display + "\"";
    }
    return std::nullopt;
}

// Connects to the compositor's socket as libwayland-client would, by the same rules: a name
// relative to XDG_RUNTIME_DIR, or an absolute path.
std::optional<std::string> ProbeWayland(QtPlatform& platform)
{
    platform.wayland = true;
    if (!Environment("WAYLAND_SOCKET").empty()) {
        platform.display = "WAYLAND_SOCKET";
        return std::nullopt; // a connection handed over by the parent: nothing to try first
    }
    platform.display = Environment("WAYLAND_DISPLAY");
    if (platform.display.empty()) {
        return "WAYLAND_DISPLAY is not set";
    }
    std::string path = platform.display;
    if (path.front() != '/') {
        const std::string runtime = Environment("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return "XDG_RUNTIME_DIR is not set, so the Wayland display \"" + platform.display +
                   "\" cannot be found";
        }
        path = runtime + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return "the Wayland socket path \"" + path + "\" is too long";
    }
    std::memcpy(static_cast<char*>(address.sun_path), path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        socket >= 0 &&
        connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (socket >= 0) {
        close(socket);
    }
    if (!connected) {
        return "cannot connect to the Wayland display \"" + path + "\"";
    }
    return std::nullopt;
}

// The reason this plugin cannot be used (its options may follow its name after a colon), else
// nothing. Plugins without a display of their own (offscreen, vnc, ...) are Qt's to open.
std::optional<std::string> Probe(QtPlatform& platform)
{
    const std::string_view entry = platform.plugin;
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (name == "xcb") {
        return ProbeX(platform);
    }
    if (name.starts_with("wayland")) {
        return ProbeWayland(platform);
    }
    return std::nullopt;
}

std::vector<std::string> Candidates()
{
    const std::string forced = Environment("QT_QPA_PLATFORM");
    if (forced.empty()) {
        return {"wayland", "xcb"};
    }
    std::vector<std::string> names;
    std::string_view rest = forced;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        if (!entry.empty()) {
            names.emplace_back(entry);
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return names;
}

} // namespace

QtPlatform ChooseQtPlatform()
{
    std::string tried;
    for (std::string& name : Candidates()) {
        QtPlatform platform{std::move(name), {}, false};
        const std::optional<std::string> failure = Probe(platform);
        if (!failure) {
            return platform;
        }
        tried += (tried.empty() ? "" : "; ") + platform.plugin + ": " + *failure;
    }
    throw Exception("cannot open a display (" +
                    (tried.empty() ? "QT_QPA_PLATFORM names none" : tried) + ")");
}

} // namespace toolkit
