/*
 * Pairs presses into double clicks by holding the last unpaired press and testing the next one
 * against it.
 */
#include "platform/input/DoubleClicks.h"

#include <cstdlib>

bool TDoubleClicks::Press(TMouseButton Button, TEventTime Time, int X, int Y) {
    // Both limits are inclusive: after a press at 1000, one at 1500 and 4 px off still pairs, one
    // at 1501 does not.
    const bool Double = FFirst && FFirst->Button == Button &&
                        !HappenedAfter(Time, FFirst->Time + Interval) &&
                        !HappenedAfter(FFirst->Time, Time) && std::abs(X - FFirst->X) <= Distance &&
                        std::abs(Y - FFirst->Y) <= Distance;
    if (Double) {
        FFirst.reset();
    } else {
        FFirst = TPress{Button, Time, X, Y};
    }
    return Double;
}
