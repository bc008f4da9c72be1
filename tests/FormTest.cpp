// The platform layer on a scripted window system: window events in, form events and pixels on
// the window out.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/forms/Application.h"
#include "platform/forms/MessageBox.h"
#include "platform/input/KeyCodes.h"
#include "src/Unit1.h"
#include "tests/ScriptedWindowSystem.h"

namespace {

// The resource name registered below must be the one the form's constructor asks for, and Moved
// and KeyPressed must be names in its handler table.
const unsigned char ProbeDescription[] = "object Probe: TProbeForm\n"
                                         "  BorderStyle = bsNone\n"
                                         "  Caption = 'Probe'\n"
                                         "  WindowState = wsMaximized\n"
                                         "  OnMouseMove = Moved\n"
                                         "  OnKeyDown = KeyPressed\n"
                                         "end\n";
// Registered at namespace scope, so it is in place before a test builds the form. The size leaves
// out the literal's closing zero.
const TResourceRegistration ProbeResource("TProbeForm",
                                          {ProbeDescription, sizeof ProbeDescription - 1});

// Records what the layer raises; can be told to fail or to swallow keys.
class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* Owner) : TForm(Owner) {
        ReadDescription("TProbeForm", Handlers.For(this));
    }

    std::vector<std::pair<int, int>> Moves;
    std::vector<Word> Keys;
    int FailingMoves = 0;
    bool SwallowKeys = false;

    // Fails as many times as FailingMoves says and records after that. A movement that failed
    // leaves no entry: with one failure, moves to (1, 1) and (2, 2) leave only (2, 2).
    void Moved(TObject*, TShiftState, int X, int Y) {
        if (FailingMoves > 0) {
            --FailingMoves;
            throw std::runtime_error("drawing failed");
        }
        Moves.emplace_back(X, Y);
    }
    // The key is recorded before it is cleared, so Keys shows what arrived. Key is a reference,
    // and setting it to 0 tells the layer that the key is used up.
    void KeyPressed(TObject*, Word& Key, TShiftState) {
        Keys.push_back(Key);
        if (SwallowKeys) {
            Key = 0;
        }
    }

private:
    static const THandlerTable<TProbeForm> Handlers;
};

const THandlerTable<TProbeForm> TProbeForm::Handlers{
    {"Moved", &TProbeForm::Moved},
    {"KeyPressed", &TProbeForm::KeyPressed},
};

// Gives each test an application of its own on a scripted window system. A test queues events
// through System and then runs the loop, which works through them in order. The application owns
// the window system, so System is good only as long as App lives.
class Layer : public testing::Test {
protected:
    Layer() {
        auto Owned = std::make_unique<TScriptedWindowSystem>();
        // Taken before the move, which leaves Owned empty.
        System = Owned.get();
        App.Initialize(std::move(Owned));
    }

    // CreateForm leaves the window hidden, so the form is shown here as well.
    template <class Form> Form* Create(Form*& Reference) {
        Application->CreateForm(Reference);
        Reference->Show();
        return Reference;
    }
    template <class Form> Form* Create() {
        Form* Created = nullptr;
        return Create(Created);
    }

    // Runs the loop over the script; a quit at the end makes it return.
    void RunThroughScript() {
        // The quit is queued behind the events already scripted, so these are handled first.
        // Events added after this call come too late.
        System->Quit();
        Application->Run();
    }

    TColor PixelAt(int X, int Y) { return System->Window().PixelAt(X, Y); }

    TApplication App;
    TScriptedWindowSystem* System = nullptr;
};

// Calls CreateForm itself, as the fixture's Create would also show the window.
TEST_F(Layer, MakesTheWindowFromTheStoredDescription) {
    Application->CreateForm(Form1);
    const TMemoryWindow& Window = System->Window();
    EXPECT_EQ(Window.Settings().BorderStyle, bsNone);
    EXPECT_EQ(Window.Settings().WindowState, wsMaximized);
    EXPECT_EQ(Window.Settings().Color, clBtnFace);
    EXPECT_EQ(Window.Settings().Restored, (TRect{192, 125, 192 + 862, 125 + 607}));
    EXPECT_EQ(Window.Settings().PixelsPerInch, 120);
    // Comparing the addresses checks that the window is handed the resource's own bytes and not a
    // copy.
    EXPECT_EQ(Window.Settings().Icon.data(), FindResource("MAINICON")->data());
    EXPECT_EQ(Window.Settings().Icon.size(), FindResource("MAINICON")->size());
    EXPECT_FALSE(Window.Shown()) << "not shown before the application runs";
    EXPECT_EQ(Form1->Caption, "Form1");
    EXPECT_EQ(Window.Settings().Title, "Pimzel") << "the main window shows the application's title";
    EXPECT_EQ(Form1, Application->MainForm());
    EXPECT_EQ(Form1->LeftSound, "c:\\windows\\media\\chimes.wav") << "FormCreate ran";
}

// The circle is white inside with a black edge 10 pixels from its centre: (40, 40) lies on the
// edge and (40, 39) is already background. The two points further off would show drawing in the
// wrong place.
TEST_F(Layer, EachMotionDrawsExactlyOneCircleOnTheWindow) {
    Create<TForm1>();
    System->Move(40, 50);
    RunThroughScript();
    EXPECT_EQ(PixelAt(40, 50), clWhite);
    EXPECT_EQ(PixelAt(40, 40), clBlack);
    EXPECT_EQ(PixelAt(40, 39), clBtnFace);
    EXPECT_EQ(PixelAt(60, 50), clBtnFace);
    EXPECT_EQ(PixelAt(100, 100), clBtnFace);
    EXPECT_GE(System->Window().Presents(), 1) << "what was drawn was sent to the screen";
}

TEST_F(Layer, DeliversEveryMotionInOrderNoneCoalesced) {
    TProbeForm* Form = Create<TProbeForm>();
    std::vector<std::pair<int, int>> Sent;
    // All the movements are waiting before the loop starts, which is when a layer that merges them
    // would drop some. X runs from 0 to 639 and starts again, Y from -5 to 1.
    for (int I = 0; I < 3000; ++I) {
        Sent.emplace_back(I % 640, -5 + I % 7); // neighbours, repeats and negatives included
        System->Move(Sent.back().first, Sent.back().second);
    }
    RunThroughScript();
    EXPECT_EQ(Form->Moves, Sent);
}

TEST_F(Layer, AnErrorInAHandlerIsReportedAndTheLoopGoesOn) {
    TProbeForm* Form = Create<TProbeForm>();
    Form->FailingMoves = 1;
    // Nothing is modal where the error box cannot be shown: the message goes to stderr, and the
    // next movement still counts.
    System->MakesDialogs = false;
    System->Move(1, 1);
    System->Move(2, 2);
    // The capture has to begin before the loop runs, since the message is written from within it.
    testing::internal::CaptureStderr();
    RunThroughScript();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), App.Title() + ": drawing failed\n");
    EXPECT_EQ(Form->Moves, (std::vector<std::pair<int, int>>{{2, 2}}));
}

// F4 alone and Alt with another key come first and must not close the window. The third key is
// recorded too, so the handler sees Alt+F4 before the layer acts on it.
TEST_F(Layer, AltF4ClosesUnlessTheHandlerTookTheKey) {
    TProbeForm* Form = Create<TProbeForm>();
    System->KeyDown(VK_F4);
    System->KeyDown('A', {ssAlt});
    System->KeyDown(VK_F4, {ssAlt});
    System->Move(5, 5); // never handled: the application has ended
    // No quit is queued here: the key alone has to end the loop, and DryWaits at 0 shows that the
    // loop did not run out of events first.
    Application->Run();
    EXPECT_EQ(Form->Keys, (std::vector<Word>{VK_F4, 'A', VK_F4}));
    EXPECT_TRUE(Form->Moves.empty());
    EXPECT_EQ(System->DryWaits, 0);
}

TEST_F(Layer, AHandlerSettingKeyToZeroKeepsTheWindowOpen) {
    TProbeForm* Form = Create<TProbeForm>();
    Form->SwallowKeys = true;
    System->KeyDown(VK_F4, {ssAlt});
    System->Move(5, 5);
    RunThroughScript();
    // The movement queued behind Alt+F4 still arrives, so the loop ended by the quit and not by
    // the key.
    EXPECT_EQ(Form->Moves.size(), 1u);
}

TEST_F(Layer, TheWindowManagersCloseCommandEndsTheProgram) {
    TProbeForm* Form = Create<TProbeForm>();
    System->Close();
    System->Move(5, 5);
    // Run without a quit in the script, so that the close command is what ends the loop; the
    // movement behind it is dropped.
    Application->Run();
    EXPECT_TRUE(App.Terminated());
    EXPECT_TRUE(Form->Moves.empty());
}

TEST_F(Layer, ARepaintErasesTheDrawing) {
    Create<TForm1>();
    System->Move(40, 50);
    // The exposed area takes in the circle's centre, which the movement had turned white. The
    // repaint fills it with the form's colour and does not draw the circle again.
    System->Expose({0, 0, 100, 100});
    RunThroughScript();
    EXPECT_EQ(PixelAt(40, 50), clBtnFace);
}

} // namespace
