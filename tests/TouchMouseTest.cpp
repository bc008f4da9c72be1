// The touch screen as the mouse, on scripted touch events as the compositor sends them.
#include "platform/backends/wayland/input/TouchMouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands for a surface of ours: the translation only passes surfaces on.
wl_surface* const Window = reinterpret_cast<wl_surface*>(0x1000);

// What reaches the backend, one line an event.
class TRecordingSink : public TWlInputSink {
public:
    // Grows in order of delivery. The tests compare it whole, so an event too many fails them just
    // as a missing one does.
    std::vector<std::string> Lines;

    // Turns an event into text such as "press left 10,20 +left". A release returns early and so
    // shows no modifiers; what is neither a release nor a move is written as a press.
    void Deliver(wl_surface* Surface, const TWindowEvent& Event) override {
        if (Event.Kind == TWindowEventKind::MouseUp) {
            Lines.push_back(std::string("release ") + (Event.Button == mbLeft ? "left" : "other") +
                            At(Surface, Event.X, Event.Y));
            return;
        }
        std::string Line = Event.Kind == TWindowEventKind::MouseMove ? "move" : "press";
        if (Event.Kind == TWindowEventKind::MouseDown) {
            Line += Event.Button == mbLeft ? " left" : " other";
        }
        Line += At(Surface, Event.X, Event.Y);
        // The suffixes follow this fixed order, whatever else Shift holds, so expected lines must
        // list them as left, shift, double.
        for (const auto& [Item, Name] : {std::pair{ssLeft, " +left"}, std::pair{ssShift, " +shift"},
                                         std::pair{ssDouble, " +double"}}) {
            if (Event.Shift.Contains(Item)) {
                Line += Name;
            }
        }
        Lines.push_back(Line);
    }

private:
    // The usual surface adds nothing to the line. A null surface shows as "nowhere", which is how
    // a cancelled touch is told from a real lift.
    static std::string At(wl_surface* Surface, int X, int Y) {
        return " " + std::to_string(X) + "," + std::to_string(Y) +
               (Surface == Window    ? ""
                : Surface == nullptr ? " nowhere"
                                     : " elsewhere");
    }
};

enum class TTouchStep { Down, Motion, Up, Frame, Cancel };

// Up reads only Finger and Time, so a lift with a time of its own, as in {Up, 1, 0, 0, 1050},
// carries zeros that are ignored. Frame and Cancel read none of the values.
struct TStep {
    TTouchStep Kind;
    std::int32_t Finger = 0;
    int X = 0;
    int Y = 0;
    TEventTime Time = 1000;
};

// Name also becomes the suffix of the generated test's name, so it must be unique and made of
// letters, digits or underscores.
struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    std::vector<std::string> Delivered;
};

// GoogleTest finds this by argument lookup and prints the name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// Only Down is given the surface, so the translation has to remember it for the motions and the
// lift that follow. Modifiers stay the same for the whole script and go with Down and Motion
// alone.
void Script(TWlTouchMouse& Touch, const std::vector<TStep>& Steps, TShiftState Modifiers = {}) {
    for (const TStep& Step : Steps) {
        switch (Step.Kind) {
        case TTouchStep::Down:
            Touch.Down(Window, Step.Time, Step.Finger, Step.X, Step.Y, Modifiers);
            break;
        case TTouchStep::Motion:
            Touch.Motion(Step.Time, Step.Finger, Step.X, Step.Y, Modifiers);
            break;
        case TTouchStep::Up:
            Touch.Up(Step.Time, Step.Finger);
            break;
        case TTouchStep::Frame:
            Touch.Frame();
            break;
        case TTouchStep::Cancel:
            Touch.Cancel();
            break;
        }
    }
}

using enum TTouchStep;

class TouchMouse : public testing::TestWithParam<TCase> {};

// Each case starts with a fresh translator, so no finger or earlier tap carries over from another
// case.
TEST_P(TouchMouse, TheFirstFingerIsTheMouseWithItsLeftButton) {
    TRecordingSink Sink;
    TWlTouchMouse Touch;
    Touch.SetSink(&Sink);
    Script(Touch, GetParam().Steps);
    EXPECT_EQ(Sink.Lines, GetParam().Delivered);
}

// Down and Motion wait for Frame, whereas Up and Cancel first deliver what is waiting and then the
// release. A lift has no position of its own and reports the last one: after a motion to 13,23 it
// reads "release left 13,23". A second finger doesn't take over when the first lifts; it takes a
// new Down. The double click has its presses 200 apart in time and one pixel apart, with different
// finger ids, while the case with two separate clicks puts them 4000 and 80 pixels apart.
INSTANTIATE_TEST_SUITE_P(
    Fingers, TouchMouse,
    testing::Values(
        TCase{"DownMovesThenPressesItsMotionsMoveItsLiftLetsGo",
              {{Down, 7, 10, 20},
               {Frame},
               {Motion, 7, 12, 22},
               {Motion, 7, 13, 23},
               {Frame},
               {Up, 7},
               {Frame}},
              {"move 10,20", "press left 10,20 +left", "move 12,22 +left", "move 13,23 +left",
               "release left 13,23"}},
        TCase{"NothingGoesBeforeTheFrameEnds", {{Down, 1, 5, 5}, {Motion, 1, 6, 6}}, {}},
        TCase{"TheLiftComesAfterWhatItsFrameHeldBeforeIt",
              {{Down, 1, 5, 5}, {Motion, 1, 6, 6}, {Up, 1}},
              {"move 5,5", "press left 5,5 +left", "move 6,6 +left", "release left 6,6"}},
        TCase{"OtherFingersWhileOneIsDownAreIgnored",
              {{Down, 1, 10, 10},
               {Down, 2, 50, 50},
               {Frame},
               {Motion, 2, 51, 51},
               {Motion, 1, 11, 11},
               {Frame},
               {Up, 2},
               {Frame},
               {Up, 1},
               {Frame},
               {Motion, 2, 52, 52},
               {Up, 2},
               {Frame}},
              {"move 10,10", "press left 10,10 +left", "move 11,11 +left", "release left 11,11"}},
        TCase{"AFingerDownAfterTheLiftDrivesAgain",
              {{Down, 1, 10, 10}, {Up, 1}, {Frame}, {Down, 2, 90, 90, 5000}, {Up, 2}, {Frame}},
              {"move 10,10", "press left 10,10 +left", "release left 10,10", "move 90,90",
               "press left 90,90 +left", "release left 90,90"}},
        TCase{"ACancelLetsGoWhereItClicksNothingAndNothingFollows",
              {{Down, 1, 10, 10},
               {Frame},
               {Motion, 1, 20, 20},
               {Cancel},
               {Motion, 1, 30, 30},
               {Up, 1},
               {Frame},
               {Cancel}},
              {"move 10,10", "press left 10,10 +left", "move 20,20 +left",
               "release left 20,20 nowhere"}},
        TCase{"TwoQuickTapsAreADoubleClick",
              {{Down, 1, 10, 10, 1000},
               {Up, 1, 0, 0, 1050},
               {Frame},
               {Down, 2, 11, 11, 1200},
               {Up, 2, 0, 0, 1250},
               {Frame}},
              {"move 10,10", "press left 10,10 +left", "release left 10,10", "move 11,11",
               "press left 11,11 +left +double", "release left 11,11"}}),
    [](const testing::TestParamInfo<TCase>& Info) { return Info.param.Name; });

// The translator adds the left button to the modifiers it is given, starting with the press: the
// move that leads up to it has +shift alone.
TEST(TouchMouseWith, TheKeyboardsModifiersGoWithEveryEvent) {
    TRecordingSink Sink;
    TWlTouchMouse Touch;
    Touch.SetSink(&Sink);
    Script(Touch, {{Down, 1, 3, 4}, {Motion, 1, 5, 6}, {Frame}}, {ssShift});
    EXPECT_EQ(Sink.Lines,
              (std::vector<std::string>{"move 3,4 +shift", "press left 3,4 +left +shift",
                                        "move 5,6 +left +shift"}));
}

// The first press is lost for good and isn't repeated once a sink is set. Finger 1 still counts as
// down, though, so finger 2 is ignored and the motion arrives with +left. No Frame follows, as the
// lift itself sends the waiting motion.
TEST(TouchMouseWith, NoSinkDropsTheEventsAndKeepsTheFinger) {
    TRecordingSink Sink;
    TWlTouchMouse Touch;
    Script(Touch, {{Down, 1, 3, 4}, {Frame}});
    Touch.SetSink(&Sink);
    Script(Touch, {{Down, 2, 8, 8}, {Motion, 1, 5, 6}, {Up, 1}});
    EXPECT_EQ(Sink.Lines, (std::vector<std::string>{"move 5,6 +left", "release left 5,6"}));
}

} // namespace
