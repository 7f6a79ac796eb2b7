// SPDX-License-Identifier: MIT
// What the window system tells the program about the mouse and the keyboard: buttons, the
// modifier keys and buttons held, and the virtual key codes the program's keys are named by.
#pragma once

#include <cstdint>

namespace toolkit {

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

enum TShiftStateFlag : std::uint8_t {
    ssShift = 1U << 0U,
    ssAlt = 1U << 1U,
    ssCtrl = 1U << 2U,
    ssLeft = 1U << 3U,
    ssRight = 1U << 4U,
    ssMiddle = 1U << 5U,
};

// The modifier keys and the mouse buttons held at an event: a set of TShiftStateFlag.
class TShiftState {
public:
    constexpr TShiftState() = default;
    // A single flag is a set of one, so `ssCtrl` and `ssCtrl | ssShift` are both states.
    constexpr TShiftState(TShiftStateFlag flag) : bits_(flag) {} // NOLINT(*-explicit-*)

    [[nodiscard]] constexpr bool Contains(TShiftStateFlag flag) const
    {
        return (bits_ & flag) != 0;
    }
    // Only Shift, Ctrl and Alt: what a key's shortcut compares, whatever buttons are held.
    [[nodiscard]] constexpr TShiftState Modifiers() const
    {
        return FromBits(bits_ & (ssShift | ssAlt | ssCtrl));
    }
    [[nodiscard]] constexpr TShiftState Without(TShiftState other) const
    {
        return FromBits(bits_ & ~other.bits_);
    }
    [[nodiscard]] constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool operator==(const TShiftState&) const = default;
    friend constexpr TShiftState operator|(TShiftState a, TShiftState b)
    {
        return FromBits(a.bits_ | b.bits_);
    }

private:
    static constexpr TShiftState FromBits(unsigned bits)
    {
        TShiftState state;
        state.bits_ = static_cast<std::uint8_t>(bits);
        return state;
    }

    std::uint8_t bits_ = 0;
};

constexpr TShiftState operator|(TShiftStateFlag a, TShiftStateFlag b)
{
    return TShiftState(a) | TShiftState(b);
}

// The flag of a button held.
constexpr TShiftStateFlag ButtonFlag(TMouseButton button)
{
    switch (button) {
    case mbRight:
        return ssRight;
    case mbMiddle:
        return ssMiddle;
    case mbLeft:
        break;
    }
    return ssLeft;
}

// A key as the keyboard names it, whatever character it types: the numbers of Windows' virtual
// key codes, which every back end maps its own keys to, under names of their own (windows.h
// makes VK_LEFT a macro). Letters and digits are their upper-case ASCII codes ('S', '0'). 0 is
// no key: what a handler leaves when it has taken the key.
using TKey = std::uint16_t;

inline constexpr TKey vkNone = 0x00;
inline constexpr TKey vkBack = 0x08;
inline constexpr TKey vkTab = 0x09;
inline constexpr TKey vkReturn = 0x0D;
inline constexpr TKey vkShift = 0x10;
inline constexpr TKey vkControl = 0x11;
inline constexpr TKey vkAlt = 0x12;
inline constexpr TKey vkEscape = 0x1B;
inline constexpr TKey vkSpace = 0x20;
inline constexpr TKey vkPageUp = 0x21;   // Page Up
inline constexpr TKey vkPageDown = 0x22; // Page Down
inline constexpr TKey vkEnd = 0x23;
inline constexpr TKey vkHome = 0x24;
inline constexpr TKey vkLeft = 0x25;
inline constexpr TKey vkUp = 0x26;
inline constexpr TKey vkRight = 0x27;
inline constexpr TKey vkDown = 0x28;
inline constexpr TKey vkInsert = 0x2D;
inline constexpr TKey vkDelete = 0x2E;
inline constexpr TKey vkApps = 0x5D; // the Menu key
inline constexpr TKey vkAdd = 0x6B;  // keypad +
inline constexpr TKey vkSubtract = 0x6D;
inline constexpr TKey vkF10 = 0x79;
inline constexpr TKey vkOemPlus = 0xBB; // the main keyboard's = and + key
inline constexpr TKey vkOemMinus = 0xBD;
inline constexpr TKey vkOem4 = 0xDB; // [ on a US layout
inline constexpr TKey vkOem6 = 0xDD; // ]

// One notch of a mouse wheel, in the units that wheel deltas count (Windows' WHEEL_DELTA).
inline constexpr int kWheelDelta = 120;

} // namespace toolkit
