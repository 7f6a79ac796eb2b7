// SPDX-License-Identifier: MIT
#include "toolkit/embedded_resources.h"

namespace toolkit {

namespace {

// Keeps one view of the resource table for the whole program, set by constructing an
// EmbeddedResourceTable and searched by name. The span does not own the array, which must outlive
// its use, and a later table replaces an earlier one.
constinit std::span<const EmbeddedResource> embedded;

} // namespace

EmbeddedResourceTable::EmbeddedResourceTable(std::span<const EmbeddedResource> resources) noexcept
{
    embedded = resources;
}

std::span<const EmbeddedResource> EmbeddedResources() noexcept
{
    return embedded;
}

std::optional<std::string_view> FindEmbeddedResource(std::string_view name)
{
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        if (resource.name == name) {
            return resource.data;
        }
    }
    // Tells an unknown name from a resource with empty data.
    return std::nullopt;
}

} // namespace toolkit
