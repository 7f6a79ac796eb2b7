// SPDX-License-Identifier: MIT
#include "toolkit/embedded_resources.h"

namespace toolkit {

std::optional<std::string_view> FindEmbeddedResource(std::string_view name)
{
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        if (resource.name == name) {
            return resource.data;
        }
    }
    return std::nullopt;
}

} // namespace toolkit
