/*
 * Works out a pointer event's shift state in two steps: first the buttons held after the event,
 * then their translation into shift items added to the modifiers.
 */
#include "platform/input/PointerShift.h"

#include <utility>

TButtonSet ButtonsAfter(TWindowEventKind Kind, TMouseButton Button, TButtonSet HeldBefore) {
    switch (Kind) {
    case TWindowEventKind::MouseDown:
        return HeldBefore | ButtonBit(Button);
    case TWindowEventKind::MouseUp:
        // The complement is computed as an int, hence the cast. With left and middle held (5),
        // releasing left (1) leaves 4.
        return HeldBefore & static_cast<TButtonSet>(~ButtonBit(Button));
    default:
        return HeldBefore;
    }
}

TShiftState WithButtons(TShiftState Modifiers, TButtonSet Held) {
    // The pairs are spelled out because the two numberings differ: mbRight is 1 while ssRight is
    // 4.
    for (const auto& [Button, Item] :
         {std::pair{mbLeft, ssLeft}, std::pair{mbRight, ssRight}, std::pair{mbMiddle, ssMiddle}}) {
        if ((Held & ButtonBit(Button)) != 0) {
            Modifiers << Item;
        }
    }
    return Modifiers;
}

TShiftState PointerShift(TWindowEventKind Kind, TMouseButton Button, TButtonSet HeldBefore,
                         TShiftState Modifiers, bool Double) {
    TShiftState Shift = WithButtons(Modifiers, ButtonsAfter(Kind, Button, HeldBefore));
    if (Double && Kind == TWindowEventKind::MouseDown) {
        Shift << ssDouble;
    }
    return Shift;
}
