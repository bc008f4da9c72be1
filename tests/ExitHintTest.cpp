#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/forms/MessageBox.h"
#include "platform/input/KeyCodes.h"
#include "src/Unit1.h"
#include "tests/ScriptedWindowSystem.h"

// GoogleTest calls this to print a box when a comparison fails.
void PrintTo(const TShownBox& Box, std::ostream* Out) {
    *Out << '"' << Box.Caption << "\" " << Box.Width << "x" << Box.Height;
}

namespace {

// The box with the hint's text and caption, as the layer paints it.
TShownBox ExitHint() {
    return ExpectedBox("Sie können das Programm nur mit Alt-F4 beenden", "Pimzel V0.01 Beta");
}

// The program's form in an application of the test's own on a scripted window system, and what
// reached its handlers.
class ProgramLoop : public testing::Test {
protected:
    ProgramLoop() {
        // System keeps the plain address before ownership moves to App, so that the tests can go
        // on scripting it.
        auto Owned = std::make_unique<TScriptedWindowSystem>();
        System = Owned.get();
        App.Initialize(std::move(Owned));
        // CreateForm sets the global Form1, so it has to come before the handlers are wrapped.
        App.CreateForm(Form1);
        Form1->Show();
        // The capture copies the form's own handler before the assignment replaces it. The wrapper
        // calls that first, so what it records is Key as the handler left it.
        Form1->OnKeyDown = [this, Handler = Form1->OnKeyDown](TObject* Sender, Word& Key,
                                                              TShiftState Shift) {
            Handler(Sender, Key, Shift);
            KeysAfterHandler.push_back(Key);
        };
        Form1->OnMouseMove = [this, Handler = Form1->OnMouseMove](TObject* Sender,
                                                                  TShiftState Shift, int X, int Y) {
            Handler(Sender, Shift, X, Y);
            Moves.emplace_back(X, Y);
        };
        // This replaces the form's handler instead of wrapping it: presses are counted and no
        // sound is played.
        Form1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++Presses; };
    }

    // The quit is queued behind the test's input, so Run handles that input before it returns.
    void RunToQuit() {
        System->Quit();
        App.Run();
    }

    TApplication App;
    TScriptedWindowSystem* System = nullptr;
    std::vector<Word> KeysAfterHandler;
    std::vector<std::pair<int, int>> Moves;
    int Presses = 0;
};

struct TKeyCase {
    const char* Name;
    std::vector<std::pair<Word, TShiftState>> Downs; // modifiers first, held to the end
    // The key of the last entry in Downs, expected unchanged after the handler.
    Word Key;
    bool ShowsHint;
};

void PrintTo(const TKeyCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class KeyDown : public ProgramLoop, public testing::WithParamInterface<TKeyCase> {};

TEST_P(KeyDown, ShowsTheHintForEscapeAndF1Only) {
    const TKeyCase& Case = GetParam();
    for (const auto& [Key, Shift] : Case.Downs) {
        System->KeyDown(Key, Shift);
    }
    // Keys go up in reverse, so a modifier is released last: Escape before Shift in ShiftEscape.
    for (auto Down = Case.Downs.rbegin(); Down != Case.Downs.rend(); ++Down) {
        System->KeyUp(Down->first, Down->second);
    }
    RunToQuit();
    EXPECT_EQ(System->Boxes,
              Case.ShowsHint ? std::vector<TShownBox>{ExitHint()} : std::vector<TShownBox>{});
    // Modifiers pass through the handler too, so CtrlF1 records VK_CONTROL and then VK_F1; only
    // the last entry is the case's key. The assertion keeps back() from being called on an empty
    // list.
    ASSERT_FALSE(KeysAfterHandler.empty());
    EXPECT_EQ(KeysAfterHandler.back(), Case.Key) << "the handler leaves Key as it came";
}

// Held modifiers do not suppress the hint, since FormKeyDown ignores the shift state.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDown,
    testing::Values(TKeyCase{"Escape", {{VK_ESCAPE, {}}}, VK_ESCAPE, true},
                    TKeyCase{"F1", {{VK_F1, {}}}, VK_F1, true},
                    TKeyCase{
                        "ShiftEscape", {{VK_SHIFT, {}}, {VK_ESCAPE, {ssShift}}}, VK_ESCAPE, true},
                    TKeyCase{"CtrlF1", {{VK_CONTROL, {}}, {VK_F1, {ssCtrl}}}, VK_F1, true},
                    TKeyCase{"Enter", {{VK_RETURN, {}}}, VK_RETURN, false},
                    TKeyCase{"Space", {{VK_SPACE, {}}}, VK_SPACE, false},
                    TKeyCase{"A", {{'A', {}}}, 'A', false},
                    TKeyCase{"AltF4", {{VK_MENU, {}}, {VK_F4, {ssAlt}}}, VK_F4, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ProgramLoop, AltF4EndsTheLoopWithoutAHint) {
    System->KeyDown(VK_MENU);
    System->KeyDown(VK_F4, {ssAlt});
    System->KeyUp(VK_F4, {ssAlt});
    System->KeyUp(VK_MENU, {ssAlt});
    System->Type(VK_F1); // never reached
    RunToQuit();
    EXPECT_TRUE(App.Terminated());
    EXPECT_EQ(System->Boxes, std::vector<TShownBox>{});
    // Both keys reach the form's handler before the loop ends, and the F1 queued after them is
    // missing.
    EXPECT_EQ(KeysAfterHandler, (std::vector<Word>{VK_MENU, VK_F4}));
}

TEST_F(ProgramLoop, InputGivenWhileTheHintIsUpIsNotActedOn) {
    System->Move(100, 100);
    System->Type(VK_ESCAPE);
    // These are queued behind the Escape and taken from the window system with it, but they stand
    // for what the user did after the box appeared.
    System->Move(200, 200);
    System->Press(mbLeft);
    System->Type(VK_F1);
    System->WhileBoxIsUp = [this] {
        System->Move(300, 300);
        System->Press(mbLeft);
        System->Type(VK_F1);
        System->Expose({0, 0, 640, 480}); // where the box was
        // Unlike the input given with it, the quit must take effect, or Run would not return.
        System->Quit();
    };
    App.Run();
    EXPECT_EQ(System->Boxes, std::vector<TShownBox>{ExitHint()});
    // Only the move queued before the Escape counts; those to 200 and 300 belong to the time of
    // the box.
    EXPECT_EQ(Moves, (std::vector<std::pair<int, int>>{{100, 100}}));
    EXPECT_EQ(Presses, 0);
    EXPECT_EQ(KeysAfterHandler, std::vector<Word>{VK_ESCAPE});
    // The first move drew its circle around this pixel, so the form's colour here shows that the
    // Expose was handled.
    EXPECT_EQ(System->Window().PixelAt(100, 100), clBtnFace) << "the repaint after the box";
}

// A quit (a signal) while the box is up closes it and is held back for the loop, which must act on
// it before it waits: a window system may send nothing more once the box is gone.
TEST_F(ProgramLoop, AQuitWhileTheHintIsUpEndsTheLoopWithoutAWait) {
    System->Type(VK_ESCAPE);
    System->WhileBoxIsUp = [this] { System->Quit(); };
    App.Run();
    EXPECT_EQ(System->Boxes, std::vector<TShownBox>{ExitHint()});
    EXPECT_TRUE(App.Terminated());
    EXPECT_EQ(System->DryWaits, 0) << "the loop waited for input with the quit held back";
}

// What the window system cannot recover from, such as a compositor that never shows the window,
// ends the program with one line, not an abort.
TEST_F(ProgramLoop, AWindowSystemFailureEndsItWithOneLine) {
    System->Then(
        [] { throw EPlatformError("the Wayland compositor did not give the window a size"); });
    EXPECT_EXIT(App.Run(), testing::ExitedWithCode(1),
                "^pimzel: the Wayland compositor did not give the window a size\n$");
}

TEST_F(ProgramLoop, InputAfterTheHintClosedIsActedOn) {
    System->Type(VK_ESCAPE);
    System->WhileBoxIsUp = [this] {
        System->WhileBoxIsUp = nullptr;
        // Given directly, this move would count as made during the box and be dropped, as in the
        // test above.
        System->Then([this] { System->Move(50, 60); }); // given once the box is gone
        System->Then([this] { System->Quit(); });
    };
    App.Run();
    EXPECT_EQ(Moves, (std::vector<std::pair<int, int>>{{50, 60}}));
}

// A key held through the box only repeats once it is gone: the repeats must not open it again,
// nor may the repeats of a press given while it was up; a fresh press does.
TEST_F(ProgramLoop, AHeldKeyDoesNotReopenTheHint) {
    System->KeyDown(VK_ESCAPE);
    System->WhileBoxIsUp = [this] {
        // The fresh F1 below opens a second box, which would otherwise queue these steps again.
        System->WhileBoxIsUp = nullptr;
        System->KeyDown(VK_F1);
        System->Then([this] {
            // The third argument marks the key as a repeat of one already held down.
            System->KeyDown(VK_ESCAPE, {}, true);
            System->KeyDown(VK_F1, {}, true);
            System->KeyUp(VK_ESCAPE);
            System->KeyUp(VK_F1);
            // Both keys are up by now, so this is a fresh press and opens the second box.
            System->Type(VK_F1);
            System->Quit();
        });
    };
    App.Run();
    EXPECT_EQ(System->Boxes, (std::vector<TShownBox>{ExitHint(), ExitHint()}));
    // The first Escape and the last F1 are all that the handler saw: neither the F1 pressed during
    // the box nor the two repeats reached it.
    EXPECT_EQ(KeysAfterHandler, (std::vector<Word>{VK_ESCAPE, VK_F1}));
}

TEST_F(ProgramLoop, TheDefaultErrorHandlerShowsTheMessageAndTheLoopGoesOn) {
    // This takes the place of the recording wrapper. The exception leaves the handler, and the
    // application shows its text in a box under its own title; the Expose and the quit are still
    // queued behind it.
    Form1->OnMouseMove = [](TObject*, TShiftState, int, int) {
        throw std::runtime_error("Zugriffsverletzung");
    };
    System->Move(10, 10);
    System->Expose({0, 0, 640, 480});
    RunToQuit();
    EXPECT_EQ(System->Boxes,
              std::vector<TShownBox>{ExpectedBox("Zugriffsverletzung", App.Title())});
    EXPECT_TRUE(App.Terminated()) << "the session's end after the error was still handled";
}

} // namespace
