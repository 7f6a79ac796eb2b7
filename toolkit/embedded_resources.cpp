#include "toolkit/widget_set.h"

#include "toolkit/embedded_resources.h"

namespace toolkit {

std::optional<std::string_view> WidgetSet::FindResource(std::string_view name) const
{
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        if (resource.name == name) {
            return resource.data;
        }
    }
    return std::nullopt;
}

} // namespace toolkit
