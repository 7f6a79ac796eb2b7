// SPDX-License-Identifier: MIT
#include "qt_environment.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>

namespace toolkit {

namespace {

// The whole text as a number, else nothing.
std::optional<double> Number(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Qt takes any number, and at 0, a negative, an infinity or a huge one opens no window, or one
// that fills the address space.
void SettleScaleFactor(const std::function<void(const std::string&)>& warn)
{
    const std::string text = EnvironmentVariable("QT_SCALE_FACTOR");
    if (text.empty()) {
        return;
    }
    const std::optional<double> scale = Number(text);
    if (scale && std::isfinite(*scale) && *scale >= kSmallestScale && *scale <= kLargestScale) {
        return;
    }
    std::ostringstream message;
    message << "QT_SCALE_FACTOR \"" << text << "\" is not a scale factor from " << kSmallestScale
            << " to " << kLargestScale << ": using 1";
    warn(message.str());
    (void)unsetenv("QT_SCALE_FACTOR");
}

// The path of the session bus's first Unix socket, "\0name" for an abstract one; nothing for
// other transports, which are left to D-Bus.
std::optional<std::string> BusSocket(std::string_view address)
{
    while (!address.empty()) {
        const std::string_view entry = address.substr(0, address.find(';'));
        address.remove_prefix(std::min(address.size(), entry.size() + 1));
        if (!entry.starts_with("unix:")) {
            continue;
        }
        std::string_view keys = entry.substr(5);
        while (!keys.empty()) {
            const std::string_view pair = keys.substr(0, keys.find(','));
            keys.remove_prefix(std::min(keys.size(), pair.size() + 1));
            if (pair.starts_with("path=")) {
                return std::string(pair.substr(5));
            }
            if (pair.starts_with("abstract=")) {
                return std::string(1, '\0') + std::string(pair.substr(9));
            }
        }
    }
    return std::nullopt;
}

// The first line of D-Bus's handshake, which a bus answers at once.
std::string BusHello()
{
    std::string hex;
    for (const char digit : std::to_string(getuid())) {
        constexpr std::string_view kDigits = "0123456789abcdef";
        hex += kDigits[static_cast<unsigned char>(digit) >> 4U];
        hex += kDigits[static_cast<unsigned char>(digit) & 0xFU];
    }
    return std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
}

// Qt's accessibility asks the session bus at start and waits for its answer without end.
void SettleSessionBus(const std::function<void(const std::string&)>& warn)
{
    const std::string address = EnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<std::string> socket = BusSocket(address);
    // A bus that cannot be reached fails at once in Qt too; one that is silent holds it.
    if (!socket || AskUnixSocket(*socket, BusHello()) != SocketAnswer::Silent) {
        return;
    }
    warn("the session bus \"" + address + "\" does not answer: accessibility is off for this run");
    // An address that cannot be reached: Qt's accessibility gives up at once.
    (void)setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
}

} // namespace

void SettleQtEnvironment(const std::function<void(const std::string&)>& warn)
{
    SettleScaleFactor(warn);
    SettleSessionBus(warn);
}

std::string EnvironmentVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

SocketAnswer AskUnixSocket(const std::string& path, std::string_view request)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return SocketAnswer::Unreachable;
    }
    std::memcpy(static_cast<char*>(address.sun_path), path.data(), path.size());
    // An abstract name is as long as it is; a path ends with its NUL.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() +
                                               (path.front() == '\0' ? 0 : 1));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return SocketAnswer::Unreachable;
    }
    SocketAnswer answer = SocketAnswer::Unreachable;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        constexpr auto kPatience = std::chrono::seconds(3);
        pollfd wait{socket, POLLIN, 0};
        std::array<char, 128> reply{};
        const bool answered =
            send(socket, request.data(), request.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(request.size()) &&
            poll(&wait, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) == 1 &&
            recv(socket, reply.data(), reply.size(), 0) > 0;
        answer = answered ? SocketAnswer::Answered : SocketAnswer::Silent;
    }
    close(socket);
    return answer;
}

} // namespace toolkit
