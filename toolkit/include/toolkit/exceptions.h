// SPDX-License-Identifier: MIT
// The errors the toolkit raises. Start-up reports them and stops the program.
#pragma once

#include <stdexcept>
#include <string>

namespace toolkit {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A form class was created without a stored description while one is required, or while its
// fields need the components that only the description makes.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

} // namespace toolkit
