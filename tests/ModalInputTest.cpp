/*
 * Runs lists of hand-built events through one TModalInputFilter and compares the answers, in
 * order, with the expected ones. The filter remembers the last ModalEnded time and held keys
 * between events, so the order within a list is part of each case.
 */
#include "platform/input/ModalInput.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/input/KeyCodes.h"

namespace {

TWindowEvent Move(TEventTime Time) {
    return {.Kind = TWindowEventKind::MouseMove, .Time = Time};
}
TWindowEvent Down(Word Key, TEventTime Time, bool Repeat = false) {
    return {.Kind = TWindowEventKind::KeyDown, .Time = Time, .Key = Key, .Repeat = Repeat};
}
TWindowEvent Up(Word Key, TEventTime Time) {
    return {.Kind = TWindowEventKind::KeyUp, .Time = Time, .Key = Key};
}

std::vector<bool> Admitted(TModalInputFilter& Filter, const std::vector<TWindowEvent>& Events) {
    std::vector<bool> Result;
    for (const TWindowEvent& Event : Events) {
        Result.push_back(Filter.Admits(Event));
    }
    return Result;
}

TEST(ModalInput, DropsInputUpToTheTimeTheBoxClosedAndNoWindowEvents) {
    TModalInputFilter Filter;
    EXPECT_EQ(Admitted(Filter, {Move(10), Down(VK_F1, 11, true)}), (std::vector{true, true}))
        << "no box yet: everything";
    Filter.ModalEnded(100);
    // The closing time itself is still dropped: 100 fails and 101 passes. Quit and Close pass
    // although their times, 0 and 50, lie before it.
    EXPECT_EQ(Admitted(Filter, {Move(99),
                                Move(100),
                                {.Kind = TWindowEventKind::Quit, .Time = 0},
                                {.Kind = TWindowEventKind::Close, .Time = 50},
                                Move(101)}),
              (std::vector{false, false, true, true, true}));
}

TEST(ModalInput, OrdersTimesAcrossTheClocksWrapAround) {
    TModalInputFilter Filter;
    Filter.ModalEnded(0xFFFFFFF0u);
    // 5 comes 21 ticks after 0xFFFFFFF0 on a 32-bit clock, so a plain comparison of the numbers
    // would wrongly drop it.
    EXPECT_EQ(Admitted(Filter, {Move(0xFFFFFFE0u), Move(5)}), (std::vector{false, true}));
}

TEST(ModalInput, AKeyPressedBeforeTheBoxClosedOnlyRepeatsUntilItIsLetGo) {
    TModalInputFilter Filter;
    EXPECT_TRUE(Filter.Admits(Down(VK_ESCAPE, 10))); // opens the box
    Filter.ModalEnded(100);
    // F1's press at 95 is dropped, and so is its repeat at 140, though that is later than 100.
    // Escape's release at 150 makes the press at 160 a new one, whose repeat at 190 passes.
    EXPECT_EQ(
        Admitted(Filter, {Down(VK_ESCAPE, 90, true), Down(VK_ESCAPE, 130, true), Down(VK_F1, 95),
                          Down(VK_F1, 140, true), Up(VK_ESCAPE, 150), Down(VK_ESCAPE, 160),
                          Down(VK_ESCAPE, 190, true), Down(VK_RETURN, 200, true)}),
        (std::vector{false, false, false, false, true, true, true, false}));
}

} // namespace
