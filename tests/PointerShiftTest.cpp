// The one rule for the shift state a pointer event carries, whichever window system reported it.
#include "platform/input/PointerShift.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets are bit masks: they join with | and 0 is the empty set.
constexpr TButtonSet Left = ButtonBit(mbLeft);
constexpr TButtonSet Right = ButtonBit(mbRight);
constexpr TButtonSet Middle = ButtonBit(mbMiddle);
constexpr TButtonSet Side = ButtonBit(mbExtra1) | ButtonBit(mbExtra2);

struct TCase {
    const char* Name;
    TWindowEventKind Kind;
    // A move still has to name a button. The rule must ignore it: mbLeft on a move with nothing
    // held expects an empty state.
    TMouseButton Button;
    // The buttons down before the event, without its own change. Releasing mbLeft with Left |
    // Right here expects ssRight alone.
    TButtonSet HeldBefore;
    TShiftState Modifiers;
    // Counts on a press only: a left press expects ssLeft and ssDouble, while a move with this set
    // expects neither.
    bool Double;
    TShiftState Expected;
};

// googletest finds this overload by the argument's type and prints the case's name in a failure,
// not its raw bytes.
void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class PointerShiftRule : public testing::TestWithParam<TCase> {};

TEST_P(PointerShiftRule, HoldsTheModifiersAndTheButtonsDownOnceTheEventHappened) {
    const TCase& Case = GetParam();
    EXPECT_EQ(PointerShift(Case.Kind, Case.Button, Case.HeldBefore, Case.Modifiers, Case.Double),
              Case.Expected);
}

using enum TWindowEventKind;

// The last argument turns each case's name into a part of the test's name, so names must be unique
// and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Events, PointerShiftRule,
    testing::Values(
        TCase{"AMoveWithNothingHeld", MouseMove, mbLeft, 0, {}, false, {}},
        TCase{"AMoveWithTheButtonsAndKeysHeld",
              MouseMove,
              mbLeft,
              Left | Middle,
              {ssShift, ssCtrl},
              false,
              {ssShift, ssCtrl, ssLeft, ssMiddle}},
        TCase{"APressHoldsItsOwnButton", MouseDown, mbLeft, 0, {}, false, {ssLeft}},
        TCase{"ARightPressBesideTheLeftHeld",
              MouseDown,
              mbRight,
              Left,
              {ssAlt},
              false,
              {ssAlt, ssLeft, ssRight}},
        TCase{"AMiddlePress", MouseDown, mbMiddle, 0, {}, false, {ssMiddle}},
        TCase{
            "AReleaseNoLongerHoldsItsButton", MouseUp, mbLeft, Left | Right, {}, false, {ssRight}},
        TCase{"AReleaseOfAButtonNotHeld", MouseUp, mbMiddle, Left, {}, false, {ssLeft}},
        TCase{"ADoublePress", MouseDown, mbLeft, 0, {}, true, {ssLeft, ssDouble}},
        // Only a press completes a double click.
        TCase{"ADoubleOnAMoveIsNone", MouseMove, mbLeft, 0, {}, true, {}},
        // A shift state has no place for the side buttons: they are not the left one.
        TCase{"ASideButtonPress", MouseDown, mbExtra1, 0, {}, false, {}},
        TCase{"ASideButtonPressBesideTheLeftHeld",
              MouseDown,
              mbExtra2,
              Left,
              {ssShift},
              false,
              {ssShift, ssLeft}},
        TCase{"AMoveWithTheSideButtonsHeld", MouseMove, mbLeft, Side, {}, false, {}}),
    [](const testing::TestParamInfo<TCase>& Info) { return std::string(Info.param.Name); });

// Unlike the shift state, the set does keep side buttons: pressing mbExtra1 from 0 gives its bit.
// A move returns the set unchanged, even when it names mbRight.
TEST(PointerButtons, APressAddsItsButtonAndAReleaseTakesItAway) {
    EXPECT_EQ(ButtonsAfter(MouseDown, mbRight, Left), Left | Right);
    EXPECT_EQ(ButtonsAfter(MouseDown, mbExtra1, 0), ButtonBit(mbExtra1));
    EXPECT_EQ(ButtonsAfter(MouseUp, mbLeft, Left | Middle), Middle);
    EXPECT_EQ(ButtonsAfter(MouseMove, mbRight, Middle), Middle);
}

} // namespace
