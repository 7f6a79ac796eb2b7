// SPDX-License-Identifier: MIT
#include "fractal/extended_precision.h"

namespace fractal {

#if BURNING_SHIP_HARDWARE_EXTENDED

namespace {

// All exceptions masked, 64-bit significand (precision control 11), round to nearest (00).
constexpr std::uint16_t kExtendedNearest = 0x037F;
// The exception flags, stack fault and error summary of the status word.
constexpr std::uint16_t kStatusFlags = 0x00FF;

// The x87 environment as fnstenv stores it in 32-bit protected-mode form.
struct X87Environment {
    std::uint32_t control;
    std::uint32_t status;
    std::uint32_t rest[5];
};

std::uint16_t StatusWord()
{
    std::uint16_t status = 0;
    asm volatile("fnstsw %0" : "=m"(status));
    return status;
}

} // namespace

std::uint16_t ExtendedPrecision::ControlWord()
{
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

void ExtendedPrecision::SetControlWord(std::uint16_t control)
{
    asm volatile("fldcw %0" : : "m"(control) : "memory");
}

ExtendedPrecision::ExtendedPrecision() : savedControl_(ControlWord()), savedStatus_(StatusWord())
{
    SetControlWord(kExtendedNearest);
}

ExtendedPrecision::~ExtendedPrecision()
{
    // Put back the caller's control word and flags together: restoring the control word alone
    // could unmask an exception whose flag the drawing raised and trap the caller's next operation.
    X87Environment environment{};
    asm volatile("fnstenv %0" : "=m"(environment));
    environment.control = savedControl_;
    environment.status =
        (environment.status & ~std::uint32_t{kStatusFlags}) | (savedStatus_ & kStatusFlags);
    asm volatile("fldenv %0" : : "m"(environment) : "memory");
}

#else

// No x87 unit in use: nothing to set or give back.
std::uint16_t ExtendedPrecision::ControlWord()
{
    return 0;
}

void ExtendedPrecision::SetControlWord(std::uint16_t /*control*/) {}

ExtendedPrecision::ExtendedPrecision() : savedControl_(0), savedStatus_(0) {}

ExtendedPrecision::~ExtendedPrecision() = default;

#endif

} // namespace fractal
