// SPDX-License-Identifier: MIT
#include "toolkit/component.h"

#include <algorithm>

namespace toolkit {

// Keeps the tree of ownership: a component enters its owner's list when built, leaves it when
// destroyed, and first deletes those it still owns, so an owned component must come from new.
TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_ != nullptr) {
        owner_->components_.push_back(this);
    }
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_ != nullptr) {
        owner_->Remove(this);
    }
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    const auto found = std::find_if(components_.begin(), components_.end(),
                                    [name](const TComponent* c) { return c->Name() == name; });
    // Of components with the same name, the one added first is found.
    return found == components_.end() ? nullptr : *found;
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        // The destructor takes the component out of the list.
        delete components_.back(); // NOLINT(cppcoreguidelines-owning-memory)
    }
}

void TComponent::Remove(TComponent* component)
{
    std::erase(components_, component);
}

} // namespace toolkit
