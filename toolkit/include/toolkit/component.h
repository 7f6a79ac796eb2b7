// SPDX-License-Identifier: MIT
// TObject and TComponent: named components held by their owner. An owner frees what it owns.
#pragma once

#include "toolkit/non_copyable.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class TObject : NonCopyable {
public:
    virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
    // The owner, when given, takes the component and frees it with itself.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    [[nodiscard]] TComponent* Owner() const { return owner_; }
    [[nodiscard]] const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    [[nodiscard]] std::size_t ComponentCount() const { return components_.size(); }
    [[nodiscard]] TComponent* Component(std::size_t index) const { return components_[index]; }
    [[nodiscard]] TComponent* FindComponent(std::string_view name) const;

    // Frees every owned component, the newest first.
    void DestroyComponents();

private:
    void Remove(TComponent* component);

    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
};

} // namespace toolkit
