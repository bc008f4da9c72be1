/*
 * Gives input handlers their shared vocabulary: a compact set of held modifiers and buttons, the
 * button numbers, and the callback signatures that carry them along with the sender.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

class TObject;

using Word = std::uint16_t;

// The modifier keys and mouse buttons held at an event.
enum TShiftStateItem : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(std::initializer_list<TShiftStateItem> Items) {
        for (TShiftStateItem Item : Items) {
            FBits |= Bit(Item);
        }
    }

    constexpr bool Contains(TShiftStateItem Item) const { return (FBits & Bit(Item)) != 0; }
    // Changes this set in place and returns it, so additions can be chained; adding an item twice
    // changes nothing.
    constexpr TShiftState& operator<<(TShiftStateItem Item) {
        FBits |= Bit(Item);
        return *this;
    }
    constexpr bool operator==(const TShiftState&) const = default;

private:
    // The item's value is its bit position: ssCtrl is 2, so its mask is 4. An item numbered 8 or
    // more would be lost in the cast.
    static constexpr std::uint8_t Bit(TShiftStateItem Item) {
        return static_cast<std::uint8_t>(1u << Item);
    }
    std::uint8_t FBits = 0;
};

// Buttons beyond the middle one (the side buttons X1 and X2) arrive as 3 and 4.
enum TMouseButton : std::uint8_t {
    // ButtonBit shifts by these numbers, so they must stay distinct and below 8.
    mbLeft = 0,
    mbRight = 1,
    mbMiddle = 2,
    mbExtra1 = 3,
    mbExtra2 = 4
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
