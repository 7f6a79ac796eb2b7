// SPDX-License-Identifier: MIT
// Resources that the build embeds in the program (the form descriptions), found by name.
#pragma once

#include "toolkit/non_copyable.h"

#include <optional>
#include <span>
#include <string_view>

namespace toolkit {

struct EmbeddedResource {
    std::string_view name;
    std::string_view data;
};

// The program's resources: the source file that the build generates from the resource files
// defines one at namespace scope, so the toolkit names no table of its own. The slot it fills is
// constant-initialised, so the resources are there whatever order the program's static objects
// are made in, from main on.
class EmbeddedResourceTable : NonCopyable {
public:
    explicit EmbeddedResourceTable(std::span<const EmbeddedResource> resources) noexcept;
};

// The embedded resources; none when the program embeds none.
[[nodiscard]] std::span<const EmbeddedResource> EmbeddedResources() noexcept;

// The embedded resource of this name.
[[nodiscard]] std::optional<std::string_view> FindEmbeddedResource(std::string_view name);

} // namespace toolkit
