// SPDX-License-Identifier: MIT
// Resources that the build embeds in the program (the form descriptions), found by name.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace toolkit {

struct EmbeddedResource {
    std::string_view name;
    std::string_view data;
};

// Defined by the source file that the build generates from the resource files.
std::span<const EmbeddedResource> EmbeddedResources();

// The embedded resource of this name.
[[nodiscard]] std::optional<std::string_view> FindEmbeddedResource(std::string_view name);

} // namespace toolkit
