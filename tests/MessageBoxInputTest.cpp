#include "platform/forms/MessageBoxInput.h"

#include <gtest/gtest.h>

#include "platform/input/KeyCodes.h"

namespace {

TEST(MessageBoxInput, OnlyAFreshPressOfItsKeysOrAltF4Closes) {
    struct TCase {
        Word Key;
        TShiftState Shift;
        bool Repeat;
        bool Closes;
    };
    // The rows with Repeat set match closing rows in key and shift, so the flag alone keeps them
    // from closing. Escape closes with Shift too, but F4 needs Alt.
    const TCase Cases[] = {
        {VK_RETURN, {}, false, true}, {VK_SPACE, {}, false, true},
        {VK_ESCAPE, {}, false, true}, {VK_ESCAPE, {ssShift}, false, true},
        {VK_ESCAPE, {}, true, false}, {VK_F4, {ssAlt}, false, true},
        {VK_F4, {}, false, false},    {VK_F1, {}, false, false},
        {'A', {}, false, false},      {VK_F4, {ssAlt}, true, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "key " << Case.Key << ", repeat " << Case.Repeat);
        EXPECT_EQ(TMessageBoxInput::KeyCloses(Case.Key, Case.Shift, Case.Repeat), Case.Closes);
    }
}

TEST(MessageBoxInput, AClickClosesOnlyFromButtonToButton) {
    struct TCase {
        const char* Name;
        bool PressOn;
        bool LeaveAndComeBack;
        bool ReleaseOn;
        bool Closes;
    };
    const TCase Cases[] = {
        {"on the button", true, false, true, true},
        {"out and back in", true, true, true, true},
        {"pressed, dragged off", true, false, false, false},
        {"pressed beside, dragged on", false, false, true, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A new object for each row, so that no press carries over.
        TMessageBoxInput Input;
        Input.PointerPressed(Case.PressOn);
        EXPECT_EQ(Input.ButtonLooksPressed(), Case.PressOn);
        if (Case.LeaveAndComeBack) {
            Input.PointerMoved(false);
            EXPECT_FALSE(Input.ButtonLooksPressed()) << "not pressed while off the button";
        }
        // For "out and back in" this move brings the pointer back, and the button must look
        // pressed again without a second press.
        Input.PointerMoved(Case.ReleaseOn);
        EXPECT_EQ(Input.ButtonLooksPressed(), Case.PressOn && Case.ReleaseOn);
        EXPECT_EQ(Input.PointerReleased(Case.ReleaseOn), Case.Closes);
        EXPECT_FALSE(Input.ButtonLooksPressed());
    }
    TMessageBoxInput Input;
    Input.PointerMoved(true);
    EXPECT_FALSE(Input.ButtonLooksPressed()) << "hovering is no press";
}

} // namespace
