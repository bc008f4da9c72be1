/*
 * Checks which presses of a mouse button count as the second of a double click. Each case lists
 * presses and the answer expected for each; the one test body feeds them in order to a fresh
 * TDoubleClicks, whose answer depends on the presses before.
 */
#include "platform/input/DoubleClicks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TPressAt {
    TMouseButton Button;
    TEventTime Time;
    int X;
    int Y;
};

struct TCase {
    const char* Name;
    std::vector<TPressAt> Presses;
    std::vector<bool> Doubles;
};

class DoubleClicks : public testing::TestWithParam<TCase> {};

TEST_P(DoubleClicks, PairSecondPressesSoonAndNear) {
    TDoubleClicks Clicks;
    std::vector<bool> Doubles;
    for (const TPressAt& Press : GetParam().Presses) {
        Doubles.push_back(Clicks.Press(Press.Button, Press.Time, Press.X, Press.Y));
    }
    EXPECT_EQ(Doubles, GetParam().Doubles);
}

// The limits are inclusive: 500 later and 4 away on each axis is a pair, 501 or 5 is not. Across
// the wrap of the 32-bit clock, 0xFFFFFF00 to 0x10 is 272, soon enough.
INSTANTIATE_TEST_SUITE_P(
    Presses, DoubleClicks,
    testing::Values(
        TCase{"SoonAndNear", {{mbLeft, 1000, 10, 10}, {mbLeft, 1500, 14, 6}}, {false, true}},
        TCase{"TooLate", {{mbLeft, 1000, 10, 10}, {mbLeft, 1501, 10, 10}}, {false, false}},
        TCase{"TooFar", {{mbLeft, 1000, 10, 10}, {mbLeft, 1100, 15, 10}}, {false, false}},
        TCase{"OtherButton", {{mbLeft, 1000, 10, 10}, {mbRight, 1100, 10, 10}}, {false, false}},
        TCase{"ThirdBeginsAPair",
              {{mbLeft, 1000, 0, 0},
               {mbLeft, 1100, 0, 0},
               {mbLeft, 1200, 0, 0},
               {mbLeft, 1300, 0, 0}},
              {false, true, false, true}},
        TCase{"AcrossTheClocksWrap",
              {{mbMiddle, 0xFFFFFF00u, 0, 0}, {mbMiddle, 0x10, 0, 0}},
              {false, true}},
        TCase{
            "AnEarlierTimeIsNoPair", {{mbLeft, 1000, 0, 0}, {mbLeft, 900, 0, 0}}, {false, false}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
