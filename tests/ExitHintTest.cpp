#include <gtest/gtest.h>

#include <SDL.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "platform/FormWindow.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "src/Unit1.h"

// The SDL events below are written with the fields that matter named; the rest are zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

struct TBox {
    std::string Text;
    std::string Caption;
    int Flags;
    bool operator==(const TBox&) const = default;
};

void PrintTo(const TBox& Box, std::ostream* Out) {
    *Out << '"' << Box.Text << "\" / \"" << Box.Caption << "\" / flags " << Box.Flags;
}

const TBox ExitHint{"Sie können das Programm nur mit Alt-F4 beenden", "Pimzel V0.01 Beta", MB_OK};

// The program's form in an application of the test's own, its message boxes recorded instead of
// shown, and what reached its handlers.
class ProgramLoop : public testing::Test {
protected:
    ProgramLoop() {
        App.Initialize();
        App.CreateForm(Form1);
        WindowId = Form1->Window()->Id();
        // What showing the window brings (its new size, a repaint) comes before the test's events.
        Form1->Show();
        MessageBoxPresenter = [this](TFormWindow*, std::string_view Text, std::string_view Caption,
                                     int Flags) {
            Boxes.push_back({std::string(Text), std::string(Caption), Flags});
            if (WhileBoxIsUp) {
                WhileBoxIsUp();
            }
            return IDOK;
        };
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
        Form1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++Presses; };
    }
    ~ProgramLoop() override {
        SDL_RemoveTimer(Watchdog);
        MessageBoxPresenter = ShowMessageBox;
    }

    void Push(SDL_Event Event) { ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError(); }
    void Key(Uint32 Type, SDL_Scancode Code, Uint16 Modifiers = KMOD_NONE) {
        const auto State = static_cast<Uint8>(Type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED);
        Push({.key = {.type = Type,
                      .windowID = WindowId,
                      .state = State,
                      .keysym = {.scancode = Code,
                                 .sym = SDL_GetKeyFromScancode(Code),
                                 .mod = Modifiers}}});
    }
    void Press(SDL_Scancode Code, Uint16 Modifiers = KMOD_NONE) {
        Key(SDL_KEYDOWN, Code, Modifiers);
        Key(SDL_KEYUP, Code, Modifiers);
    }
    void Move(int X, int Y) {
        Push({.motion = {.type = SDL_MOUSEMOTION, .windowID = WindowId, .x = X, .y = Y}});
    }
    void Click() {
        Push({.button = {.type = SDL_MOUSEBUTTONDOWN,
                         .windowID = WindowId,
                         .button = SDL_BUTTON_LEFT,
                         .state = SDL_PRESSED,
                         .clicks = 1}});
    }
    void Wheel() { Push({.wheel = {.type = SDL_MOUSEWHEEL, .windowID = WindowId, .y = 1}}); }
    void Expose() {
        Push({.window = {.type = SDL_WINDOWEVENT,
                         .windowID = WindowId,
                         .event = SDL_WINDOWEVENT_EXPOSED}});
    }
    // The session ends: the loop stops once it gets here, unless something stopped it before.
    void Quit() { Push({.quit = {.type = SDL_QUIT}}); }
    void RunToQuit() {
        Quit();
        App.Run();
    }
    TColor PixelAt(int X, int Y) {
        SDL_Surface* Surface = SDL_GetWindowSurface(Form1->Window()->Handle());
        const auto* Row =
            static_cast<const Uint32*>(Surface->pixels) + Y * Surface->pitch / sizeof(Uint32);
        TColor Color;
        SDL_GetRGB(Row[X], Surface->format, &Color.R, &Color.G, &Color.B);
        return Color;
    }

    TApplication App;
    // Ends a loop that nothing else ended, so that a fault fails the test rather than hang it.
    SDL_TimerID Watchdog = SDL_AddTimer(
        10000,
        [](Uint32, void*) -> Uint32 {
            SDL_Event Quit{.quit = {.type = SDL_QUIT}};
            SDL_PushEvent(&Quit);
            return 0;
        },
        nullptr);
    Uint32 WindowId = 0;
    std::vector<TBox> Boxes;
    std::function<void()> WhileBoxIsUp;
    std::vector<Word> KeysAfterHandler;
    std::vector<std::pair<int, int>> Moves;
    int Presses = 0;
};

struct TKeyCase {
    const char* Name;
    std::vector<std::pair<SDL_Scancode, Uint16>> Downs; // modifiers first, held to the end
    Word Key;
    bool ShowsHint;
};

void PrintTo(const TKeyCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class KeyDown : public ProgramLoop, public testing::WithParamInterface<TKeyCase> {};

TEST_P(KeyDown, ShowsTheHintForEscapeAndF1Only) {
    const TKeyCase& Case = GetParam();
    for (const auto& [Code, Modifiers] : Case.Downs) {
        Key(SDL_KEYDOWN, Code, Modifiers);
    }
    for (auto Down = Case.Downs.rbegin(); Down != Case.Downs.rend(); ++Down) {
        Key(SDL_KEYUP, Down->first, Down->second);
    }
    RunToQuit();
    EXPECT_EQ(Boxes, Case.ShowsHint ? std::vector<TBox>{ExitHint} : std::vector<TBox>{});
    ASSERT_FALSE(KeysAfterHandler.empty());
    EXPECT_EQ(KeysAfterHandler.back(), Case.Key) << "the handler leaves Key as it came";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDown,
    testing::Values(
        TKeyCase{"Escape", {{SDL_SCANCODE_ESCAPE, KMOD_NONE}}, VK_ESCAPE, true},
        TKeyCase{"F1", {{SDL_SCANCODE_F1, KMOD_NONE}}, VK_F1, true},
        TKeyCase{"ShiftEscape",
                 {{SDL_SCANCODE_LSHIFT, KMOD_LSHIFT}, {SDL_SCANCODE_ESCAPE, KMOD_LSHIFT}},
                 VK_ESCAPE,
                 true},
        TKeyCase{"CtrlF1",
                 {{SDL_SCANCODE_LCTRL, KMOD_LCTRL}, {SDL_SCANCODE_F1, KMOD_LCTRL}},
                 VK_F1,
                 true},
        TKeyCase{"Enter", {{SDL_SCANCODE_RETURN, KMOD_NONE}}, VK_RETURN, false},
        TKeyCase{"Space", {{SDL_SCANCODE_SPACE, KMOD_NONE}}, VK_SPACE, false},
        TKeyCase{"A", {{SDL_SCANCODE_A, KMOD_NONE}}, 'A', false},
        TKeyCase{
            "AltF4", {{SDL_SCANCODE_LALT, KMOD_LALT}, {SDL_SCANCODE_F4, KMOD_LALT}}, VK_F4, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ProgramLoop, AltF4EndsTheLoopWithoutAHint) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    Key(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT);
    Key(SDL_KEYUP, SDL_SCANCODE_F4, KMOD_LALT);
    Key(SDL_KEYUP, SDL_SCANCODE_LALT, KMOD_NONE);
    Press(SDL_SCANCODE_F1); // never reached
    RunToQuit();
    EXPECT_TRUE(App.Terminated());
    EXPECT_EQ(Boxes, std::vector<TBox>{});
    EXPECT_EQ(KeysAfterHandler, (std::vector<Word>{VK_MENU, VK_F4}));
}

TEST_F(ProgramLoop, InputGivenWhileTheHintIsUpIsNotActedOn) {
    Move(100, 100);
    Press(SDL_SCANCODE_ESCAPE);
    // Taken from the queue with the Escape, but to the user given after the box appeared.
    Move(200, 200);
    Click();
    Press(SDL_SCANCODE_F1);
    WhileBoxIsUp = [this] {
        Move(300, 300);
        Click();
        Press(SDL_SCANCODE_F1);
        Wheel();
        Expose(); // where the box was
        Quit();
    };
    App.Run();
    EXPECT_EQ(Boxes, std::vector<TBox>{ExitHint});
    EXPECT_EQ(Moves, (std::vector<std::pair<int, int>>{{100, 100}}));
    EXPECT_EQ(Presses, 0);
    EXPECT_EQ(KeysAfterHandler, std::vector<Word>{VK_ESCAPE});
    EXPECT_EQ(PixelAt(100, 100), clBtnFace) << "the repaint after the box still happened";
}

TEST_F(ProgramLoop, TheDefaultErrorHandlerShowsTheMessageAndTheLoopGoesOn) {
    Form1->OnMouseMove = [](TObject*, TShiftState, int, int) {
        throw std::runtime_error("Zugriffsverletzung");
    };
    Move(10, 10);
    Expose();
    RunToQuit();
    EXPECT_EQ(Boxes,
              (std::vector<TBox>{{"Zugriffsverletzung", App.Title(), MB_OK | MB_ICONERROR}}));
    EXPECT_TRUE(App.Terminated()) << "the session's end after the error was still handled";
}

} // namespace
