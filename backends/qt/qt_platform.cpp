// SPDX-License-Identifier: MIT
#include "qt_platform.h"

#include "qt_environment.h"
#include "toolkit/exceptions.h"

#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace toolkit {

namespace {

// Qt draws its windows in the screen's default visual, and only in TrueColor of 16 bits or more:
// on another it paints nothing at all.
bool DrawsInTrueColour(xcb_connection_t* connection, int screenNumber)
{
    auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screen.rem != 0; ++i) {
        xcb_screen_next(&screen);
    }
    if (screen.rem == 0) {
        return false;
    }
    for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem != 0;
         xcb_depth_next(&depth)) {
        for (auto type = xcb_depth_visuals_iterator(depth.data); type.rem != 0;
             xcb_visualtype_next(&type)) {
            if (type.data->visual_id == screen.data->root_visual) {
                return type.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && depth.data->depth >= 16;
            }
        }
    }
    return false;
}

// Connects to the X server as Qt's xcb plugin would; the reason it cannot, else nothing.
std::optional<std::string> ProbeX(QtPlatform& platform)
{
    platform.display = EnvironmentVariable("DISPLAY");
    if (platform.display.empty()) {
        return "DISPLAY is not set";
    }
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    std::optional<std::string> failure;
    if (xcb_connection_has_error(connection) != 0) {
        failure = "cannot open the X display \"" + platform.display + "\"";
    } else if (!DrawsInTrueColour(connection, screen)) {
        failure = "the X display \"" + platform.display +
                  "\" has no TrueColor default visual of 16 bits or more, which Qt draws with "
                  "(the program's X11 build draws on any visual)";
    }
    xcb_disconnect(connection);
    return failure;
}

// wl_display.sync, the round trip whose callback any compositor sends at once.
std::string WaylandSync()
{
    constexpr std::uint32_t kDisplay = 1;  // the wl_display object
    constexpr std::uint32_t kCallback = 2; // the first id a client makes
    constexpr std::uint32_t kSync = 0;     // wl_display's request
    constexpr std::uint32_t kSize = 12;    // bytes, header included
    const std::array<std::uint32_t, 3> sync{kDisplay, kSize << 16U | kSync, kCallback};
    return {reinterpret_cast<const char*>(sync.data()), sizeof(sync)};
}

// Connects to the compositor's socket as libwayland-client would, by the same rules: a name
// relative to XDG_RUNTIME_DIR, or an absolute path.
std::optional<std::string> ProbeWayland(QtPlatform& platform)
{
    platform.wayland = true;
    if (!EnvironmentVariable("WAYLAND_SOCKET").empty()) {
        platform.display = "WAYLAND_SOCKET";
        return std::nullopt; // a connection handed over by the parent: nothing to try first
    }
    platform.display = EnvironmentVariable("WAYLAND_DISPLAY");
    if (platform.display.empty()) {
        return "WAYLAND_DISPLAY is not set";
    }
    std::string path = platform.display;
    if (path.front() != '/') {
        const std::string runtime = EnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return "XDG_RUNTIME_DIR is not set, so the Wayland display \"" + platform.display +
                   "\" cannot be found";
        }
        path = runtime + "/" + path;
    }
    if (path.size() >= sizeof(sockaddr_un::sun_path)) {
        return "the Wayland socket path \"" + path + "\" is too long";
    }
    switch (AskUnixSocket(path, WaylandSync())) {
    case SocketAnswer::Unreachable:
        return "cannot connect to the Wayland display \"" + path + "\"";
    case SocketAnswer::Silent:
        return "the Wayland display \"" + path + "\" does not answer";
    case SocketAnswer::Answered:
        break;
    }
    return std::nullopt;
}

// Qt's full-screen plugins end the program when they find no device to draw on, rather than let
// Qt try the next platform.
std::optional<std::string> ProbeDevices(const std::string_view name)
{
    const auto openable = [](const std::filesystem::path& path) {
        return access(path.c_str(), R_OK | W_OK) == 0;
    };
    if (name != "linuxfb") {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
            if (entry.path().filename().string().starts_with("card") && openable(entry.path())) {
                return std::nullopt;
            }
        }
    }
    if (openable("/dev/fb0")) {
        return std::nullopt;
    }
    return name == "linuxfb"
               ? "no framebuffer device (/dev/fb0) to draw on"
               : "no DRM device (/dev/dri/card*) or framebuffer (/dev/fb0) to draw on";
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
    if (name == "eglfs" || name == "linuxfb") {
        return ProbeDevices(name);
    }
    return std::nullopt;
}

std::vector<std::string> Candidates()
{
    const std::string forced = EnvironmentVariable("QT_QPA_PLATFORM");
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
    std::optional<QtPlatform> chosen;
    for (std::string& name : Candidates()) {
        QtPlatform platform{std::move(name), {}, false};
        const std::optional<std::string> failure = Probe(platform);
        if (failure) {
            tried += (tried.empty() ? "" : "; ") + platform.plugin + ": " + *failure;
        } else if (!chosen) {
            chosen = std::move(platform);
        } else {
            // Qt tries the rest in turn should the first not start.
            chosen->plugin += ";" + platform.plugin;
        }
    }
    if (!chosen) {
        throw Exception("cannot open a display (" +
                        (tried.empty() ? "QT_QPA_PLATFORM names none" : tried) + ")");
    }
    return *std::move(chosen);
}

} // namespace toolkit
