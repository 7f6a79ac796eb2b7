// SPDX-License-Identifier: MIT
// What in the environment would make Qt hang, crash or show nothing, settled before Qt starts:
// a setting Qt cannot honour is refused with a warning that names the value used instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace toolkit {

// The scale factor Qt is given: QT_SCALE_FACTOR when it is a number from kSmallestScale to
// kLargestScale, else none (1). Qt's painters scale by device pixel ratios of 1 and more only:
// below 1 a window is made smaller but drawn unscaled, its controls cut off. At 16 a window of
// 864 x 687 is 13824 device pixels wide, more than any screen.
inline constexpr double kSmallestScale = 1;
inline constexpr double kLargestScale = 16;

// Refuses a QT_SCALE_FACTOR out of range, and turns accessibility off when the session bus
// that it would ask does not answer.
void SettleQtEnvironment(const std::function<void(const std::string&)>& warn);

// The variable's value; empty when it is unset.
[[nodiscard]] std::string EnvironmentVariable(const char* name);

enum class SocketAnswer { Unreachable, Silent, Answered };

// Connects to the Unix socket at path ("\0name" for an abstract one), sends request and waits a
// few seconds for any reply: a peer that takes connections and never reads them would keep Qt
// waiting for ever. Unreachable when the path is empty or too long, or the connection fails.
[[nodiscard]] SocketAnswer AskUnixSocket(const std::string& path, std::string_view request);

} // namespace toolkit
