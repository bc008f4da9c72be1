// The platform layer end to end on SDL's dummy video driver: SDL events in, form events and
// pixels on the window's surface out.
#include <gtest/gtest.h>

#include <SDL.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "platform/FormWindow.h"
#include "platform/KeyCodes.h"
#include "platform/Resources.h"
#include "src/Unit1.h"

namespace {

const unsigned char ProbeDescription[] = "object Probe: TProbeForm\n"
                                         "  BorderStyle = bsNone\n"
                                         "  Caption = 'Probe'\n"
                                         "  WindowState = wsMaximized\n"
                                         "  OnMouseMove = Moved\n"
                                         "  OnKeyDown = KeyPressed\n"
                                         "end\n";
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

    void Moved(TObject*, TShiftState, int X, int Y) {
        if (FailingMoves > 0) {
            --FailingMoves;
            throw std::runtime_error("drawing failed");
        }
        Moves.emplace_back(X, Y);
    }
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

class Layer : public testing::Test {
protected:
    Layer() { Application->Initialize(); }

    // Creates the main form and shows it, so that what showing queues comes before the test's
    // events.
    template <class Form> Form* Create(Form*& Reference) {
        Application->CreateForm(Reference);
        Reference->Show();
        SDL_PumpEvents();
        return Reference;
    }
    template <class Form> Form* Create() {
        Form* Created = nullptr;
        return Create(Created);
    }

    Uint32 WindowId() { return Application->MainForm()->Window()->Id(); }

    void PushMotion(int X, int Y) {
        SDL_Event Event{};
        Event.motion = {SDL_MOUSEMOTION, 0, WindowId(), 0, 0, X, Y, 0, 0};
        ASSERT_EQ(SDL_PushEvent(&Event), 1);
    }

    void PushKey(SDL_Scancode Scancode, SDL_Keycode Sym, Uint16 Modifiers = KMOD_NONE) {
        SDL_Event Event{};
        Event.key.type = SDL_KEYDOWN;
        Event.key.windowID = WindowId();
        Event.key.state = SDL_PRESSED;
        Event.key.keysym = {Scancode, Sym, Modifiers, 0};
        ASSERT_EQ(SDL_PushEvent(&Event), 1);
    }

    // Runs the loop over what was pushed; a quit at the end makes it return.
    void RunThroughQueue() {
        SDL_Event Quit{};
        Quit.type = SDL_QUIT;
        SDL_PushEvent(&Quit);
        Application->Run();
    }

    TColor PixelAt(int X, int Y) {
        SDL_Surface* Surface = SDL_GetWindowSurface(Application->MainForm()->Window()->Handle());
        Uint8 R = 0, G = 0, B = 0;
        const auto* Row = static_cast<const Uint8*>(Surface->pixels) + Y * Surface->pitch;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(Row)[X], Surface->format, &R, &G, &B);
        return {R, G, B};
    }

    TApplication App;
};

TEST_F(Layer, MakesTheWindowFromTheStoredDescription) {
    Application->CreateForm(Form1);
    SDL_Window* Window = Application->MainForm()->Window()->Handle();
    const Uint32 Flags = SDL_GetWindowFlags(Window);
    EXPECT_NE(Flags & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_EQ(Flags & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_NE(Flags & SDL_WINDOW_HIDDEN, 0u) << "not shown before the application runs";
    EXPECT_STREQ(SDL_GetWindowTitle(Window), "Form1");
    EXPECT_EQ(Form1, Application->MainForm());
    EXPECT_EQ(Form1->LeftSound, "c:\\windows\\media\\chimes.wav") << "FormCreate ran";
}

TEST_F(Layer, EachMotionDrawsExactlyOneCircleOnTheWindow) {
    Create<TForm1>();
    PushMotion(40, 50);
    RunThroughQueue();
    EXPECT_EQ(PixelAt(40, 50), clWhite);
    EXPECT_EQ(PixelAt(40, 40), clBlack);
    EXPECT_EQ(PixelAt(40, 39), clBtnFace);
    EXPECT_EQ(PixelAt(60, 50), clBtnFace);
    EXPECT_EQ(PixelAt(100, 100), clBtnFace);
}

TEST_F(Layer, DeliversEveryMotionInOrderNoneCoalesced) {
    TProbeForm* Form = Create<TProbeForm>();
    std::vector<std::pair<int, int>> Sent;
    for (int I = 0; I < 3000; ++I) {
        Sent.emplace_back(I % 640, -5 + I % 7); // neighbours, repeats and negatives included
        PushMotion(Sent.back().first, Sent.back().second);
    }
    RunThroughQueue();
    EXPECT_EQ(Form->Moves, Sent);
}

TEST_F(Layer, AnErrorInAHandlerIsReportedAndTheLoopGoesOn) {
    TProbeForm* Form = Create<TProbeForm>();
    Form->FailingMoves = 1;
    PushMotion(1, 1);
    PushMotion(2, 2);
    RunThroughQueue();
    EXPECT_EQ(Form->Moves, (std::vector<std::pair<int, int>>{{2, 2}}));
}

TEST_F(Layer, AltF4ClosesUnlessTheHandlerTookTheKey) {
    TProbeForm* Form = Create<TProbeForm>();
    PushKey(SDL_SCANCODE_F4, SDLK_F4);
    PushKey(SDL_SCANCODE_A, SDLK_a, KMOD_LALT);
    PushKey(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    PushMotion(5, 5); // never handled: the application has ended
    Application->Run();
    EXPECT_EQ(Form->Keys, (std::vector<Word>{VK_F4, 'A', VK_F4}));
    EXPECT_TRUE(Form->Moves.empty());
}

TEST_F(Layer, AHandlerSettingKeyToZeroKeepsTheWindowOpen) {
    TProbeForm* Form = Create<TProbeForm>();
    Form->SwallowKeys = true;
    PushKey(SDL_SCANCODE_F4, SDLK_F4, KMOD_RALT);
    PushMotion(5, 5);
    RunThroughQueue();
    EXPECT_EQ(Form->Moves.size(), 1u);
}

TEST_F(Layer, ARepaintRequestErasesTheDrawing) {
    Create<TForm1>();
    PushMotion(40, 50);
    SDL_Event Exposed{};
    Exposed.window = {SDL_WINDOWEVENT, 0, WindowId(), SDL_WINDOWEVENT_EXPOSED, 0, 0, 0, 0, 0};
    SDL_PushEvent(&Exposed);
    RunThroughQueue();
    EXPECT_EQ(PixelAt(40, 50), clBtnFace);
}

} // namespace
