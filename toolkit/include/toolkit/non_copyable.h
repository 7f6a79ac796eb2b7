// SPDX-License-Identifier: MIT
// Base of the toolkit's objects that are held by pointer or reference: never copied or moved.
#pragma once

namespace toolkit {

class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
    NonCopyable(NonCopyable&&) = delete;
    NonCopyable& operator=(NonCopyable&&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

} // namespace toolkit
