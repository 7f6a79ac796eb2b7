// SPDX-License-Identifier: MIT
// Who the program is to the window system: the names and version its windows, message boxes and
// desktop files carry. Set once in the build; the back ends read it from the application.
#pragma once

#include <string_view>

namespace toolkit {

struct ProgramIdentity {
    std::string_view name;        // the program's file name, and the instance name of its windows
    std::string_view windowClass; // the class of its windows, as the desktop entry names it
    std::string_view appId;       // reverse-DNS id of its desktop entry, icons and metainfo
    std::string_view version;
    std::string_view description; // what the program does, one line, for its --help
};

} // namespace toolkit
