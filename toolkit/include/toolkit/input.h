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

// A key as the keyboard names it, whatever character it types: the Windows virtual key codes,
// which every back end maps its own keys to. Letters and digits are their upper-case ASCII codes
// ('S', '0'). 0 is no key: what a handler leaves when it has taken the key.
using TKey = std::uint16_t;

inline constexpr TKey VK_UNKNOWN = 0x00;
inline constexpr TKey VK_BACK = 0x08;
inline constexpr TKey VK_TAB = 0x09;
inline constexpr TKey VK_RETURN = 0x0D;
inline constexpr TKey VK_SHIFT = 0x10;
inline constexpr TKey VK_CONTROL = 0x11;
inline constexpr TKey VK_MENU = 0x12; // Alt
inline constexpr TKey VK_ESCAPE = 0x1B;
inline constexpr TKey VK_SPACE = 0x20;
inline constexpr TKey VK_PRIOR = 0x21; // Page Up
inline constexpr TKey VK_NEXT = 0x22;  // Page Down
inline constexpr TKey VK_END = 0x23;
inline constexpr TKey VK_HOME = 0x24;
inline constexpr TKey VK_LEFT = 0x25;
inline constexpr TKey VK_UP = 0x26;
inline constexpr TKey VK_RIGHT = 0x27;
inline constexpr TKey VK_DOWN = 0x28;
inline constexpr TKey VK_INSERT = 0x2D;
inline constexpr TKey VK_DELETE = 0x2E;
inline constexpr TKey VK_APPS = 0x5D; // the Menu key
inline constexpr TKey VK_ADD = 0x6B;  // keypad +
inline constexpr TKey VK_SUBTRACT = 0x6D;
inline constexpr TKey VK_F10 = 0x79;
inline constexpr TKey VK_OEM_PLUS = 0xBB; // the main keyboard's = and + key
inline constexpr TKey VK_OEM_MINUS = 0xBD;
inline constexpr TKey VK_OEM_4 = 0xDB; // [ on a US layout
inline constexpr TKey VK_OEM_6 = 0xDD; // ]

// One notch of a mouse wheel, in the units that wheel deltas count.
inline constexpr int WHEEL_DELTA = 120;

} // namespace toolkit
