// gtest comes before Xlib, whose macros (None, Bool) would break it; the formatter would put the
// header this test is named after first.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "platform/backends/x11/Keyboard.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <cstring>
#include <map>
#include <thread>
#include <tuple>

#include "Session.h"
#include "platform/input/KeyCodes.h"

namespace {

// Loads a keyboard layout on the server, as a user would.
void LoadLayout(const TXServer& Server, const char* Layout) {
    TChild SetKeyboardMap("setxkbmap", {"-display", Server.Name(), Layout});
    ASSERT_EQ(SetKeyboardMap.WaitForExit(10s), 0) << "setxkbmap " << Layout << " failed";
}

// A window of the test's own with the keyboard focus, its key events read through TX11Keyboard.
class KeyboardTest : public testing::Test {
protected:
    KeyboardTest() : Client(XOpenDisplay(Server.Name().c_str())) {
        if (Client == nullptr) {
            throw std::runtime_error("cannot connect to " + Server.Name());
        }
        Own = CreateWindow(KeyPressMask | KeyReleaseMask | FocusChangeMask);
        Other = CreateWindow(NoEventMask);
        Keyboard.emplace(Client);
        Focus(Own);
    }
    ~KeyboardTest() override {
        Keyboard.reset();
        XCloseDisplay(Client);
    }

    Window CreateWindow(long Events) {
        const Window Handle =
            XCreateSimpleWindow(Client, DefaultRootWindow(Client), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(Client, Handle, Events | StructureNotifyMask);
        XMapWindow(Client, Handle);
        Next([Handle](const XEvent& Event) {
            return Event.type == MapNotify && Event.xmap.window == Handle;
        });
        return Handle;
    }

    void Focus(Window Handle) {
        XSetInputFocus(Client, Handle, RevertToParent, CurrentTime);
        XSync(Client, False);
    }

    // The next event Wanted takes, the ones before it passed to the keyboard as a backend
    // would; nothing if none came within Timeout.
    std::optional<XEvent> Next(const std::function<bool(const XEvent&)>& Wanted,
                               std::chrono::milliseconds Timeout = 5s) {
        const auto Deadline = std::chrono::steady_clock::now() + Timeout;
        while (true) {
            while (XPending(Client) > 0) {
                XEvent Event;
                XNextEvent(Client, &Event);
                if (Event.type == MappingNotify && Keyboard) {
                    Keyboard->MappingChanged(Event.xmapping);
                } else if (Event.type == FocusIn && Keyboard) {
                    Keyboard->FocusGained();
                }
                if (Wanted(Event)) {
                    return Event;
                }
            }
            const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
                Deadline - std::chrono::steady_clock::now());
            if (Left.count() <= 0) {
                return std::nullopt;
            }
            pollfd Poll{ConnectionNumber(Client), POLLIN, 0};
            poll(&Poll, 1, static_cast<int>(Left.count()));
        }
    }

    // Loads a layout and waits until the keyboard has taken it.
    void SetLayout(const char* Layout) {
        LoadLayout(Server, Layout);
        ASSERT_TRUE(Next([](const XEvent& Event) {
            return Event.type == MappingNotify && Event.xmapping.request == MappingKeyboard;
        })) << "no MappingNotify for "
            << Layout;
    }

    // The key code of a key's place, as XKB names it: the same key under every layout.
    KeyCode At(const char* Place) {
        XkbDescPtr Names = XkbGetMap(Client, 0, XkbUseCoreKbd);
        XkbGetNames(Client, XkbKeyNamesMask, Names);
        KeyCode Found = 0;
        for (int Code = Names->min_key_code; Code <= Names->max_key_code && Found == 0; ++Code) {
            if (std::strncmp(Names->names->keys[Code].name, Place, XkbKeyNameLength) == 0) {
                Found = static_cast<KeyCode>(Code);
            }
        }
        XkbFreeKeyboard(Names, 0, True);
        if (Found == 0) {
            ADD_FAILURE() << "no key at " << Place;
        }
        return Found;
    }

    void Inject(KeyCode Code, bool Press) {
        XTestFakeKeyEvent(Server.Connection(), Code, Press ? True : False, CurrentTime);
        XSync(Server.Connection(), False);
    }

    // The next key event on the test's window, with what the keyboard makes of it.
    struct TKey {
        int Type = 0;
        Word VirtualKey = 0;
        TShiftState Shift;
        bool Repeat = false;
    };
    std::optional<TKey> NextKey(std::chrono::milliseconds Timeout = 5s) {
        const auto Event = Next(
            [](const XEvent& Each) { return Each.type == KeyPress || Each.type == KeyRelease; },
            Timeout);
        if (!Event) {
            return std::nullopt;
        }
        const XKeyEvent& Key = Event->xkey;
        const bool Repeat = Keyboard->IsRepeat(Key);
        return TKey{Key.type, Keyboard->VirtualKey(Key), Keyboard->Shift(Key.state), Repeat};
    }

    TXServer Server{640, 480};
    Display* Client;
    Window Own = 0;
    Window Other = 0;
    std::optional<TX11Keyboard> Keyboard;
};

struct TChord {
    std::vector<const char*> Modifiers; // places, held in this order
    const char* Place;
    TShiftState Shift;
};

// What each layout puts where: the letters on the keys a US keyboard labels A, Q, Y and Z, and
// whether its right Alt is an Alt (or AltGr, which picks a key's third symbol and is no Alt).
struct TLayoutFacts {
    std::string Letters;
    bool RightAltIsAlt;
};
const std::map<std::string, TLayoutFacts> FactsOf = {{"us", {"AQYZ", true}},
                                                     {"de", {"AQZY", false}},
                                                     {"fr", {"QAYW", false}},
                                                     {"ru", {"AQYZ", true}}};

class KeyboardLayouts : public KeyboardTest, public testing::WithParamInterface<const char*> {};

TEST_P(KeyboardLayouts, GiveEachKeyItsCodeAndModifiers) {
    SetLayout(GetParam());
    const TLayoutFacts& Facts = FactsOf.at(GetParam());
    const std::string& Letters = Facts.Letters;
    const std::map<std::string, Word> Codes = {
        {"ESC", VK_ESCAPE},   {"FK01", VK_F1},      {"FK04", VK_F4},      {"LALT", VK_MENU},
        {"RALT", VK_MENU},    {"LFSH", VK_SHIFT},   {"LCTL", VK_CONTROL}, {"AC01", Letters[0]},
        {"AD01", Letters[1]}, {"AD06", Letters[2]}, {"AB01", Letters[3]}, {"AE07", '7'}};
    const TChord Chords[] = {
        {{}, "ESC", {}},
        {{}, "FK01", {}},
        {{"LALT"}, "FK04", {ssAlt}},
        {{"LFSH"}, "AC01", {ssShift}},
        {{}, "AD01", {}},
        {{"LCTL"}, "AD06", {ssCtrl}},
        {{"LCTL", "LALT"}, "AB01", {ssCtrl, ssAlt}},
        // AltGr's symbol on the key ("{" under de) leaves it its digit.
        {{"RALT"}, "AE07", Facts.RightAltIsAlt ? TShiftState{ssAlt} : TShiftState{}},
    };
    for (const TChord& Chord : Chords) {
        SCOPED_TRACE(std::string(GetParam()) + " " + Chord.Place);
        std::vector<const char*> Sequence = Chord.Modifiers;
        Sequence.push_back(Chord.Place);
        for (const char* Place : Sequence) {
            Inject(At(Place), true);
        }
        for (auto Place = Sequence.rbegin(); Place != Sequence.rend(); ++Place) {
            Inject(At(*Place), false);
        }
        for (const char* Place : Sequence) {
            const auto Press = NextKey();
            ASSERT_TRUE(Press && Press->Type == KeyPress) << Place;
            EXPECT_EQ(Press->VirtualKey, Codes.at(Place)) << Place;
            EXPECT_FALSE(Press->Repeat) << Place;
            if (Place == Chord.Place) {
                EXPECT_EQ(Press->Shift, Chord.Shift);
            }
        }
        for (auto Place = Sequence.rbegin(); Place != Sequence.rend(); ++Place) {
            const auto Release = NextKey();
            ASSERT_TRUE(Release && Release->Type == KeyRelease) << *Place;
            EXPECT_EQ(Release->VirtualKey, Codes.at(*Place)) << *Place;
        }
    }
}

const auto Layouts = testing::Values("us", "de", "fr", "ru");
const auto LayoutName = [](const auto& Info) { return std::string(Info.param); };
INSTANTIATE_TEST_SUITE_P(Layouts, KeyboardLayouts, Layouts, LayoutName);

TEST_F(KeyboardTest, AHeldKeyRepeatsWithoutReleases) {
    XkbSetAutoRepeatRate(Server.Connection(), XkbUseCoreKbd, 200, 25);
    const KeyCode Escape = At("ESC");
    Inject(Escape, true);
    std::this_thread::sleep_for(700ms); // well past the repeat delay
    Inject(Escape, false);

    const auto First = NextKey();
    ASSERT_TRUE(First && First->Type == KeyPress);
    EXPECT_FALSE(First->Repeat);
    int Repeats = 0;
    std::optional<TKey> Key;
    while ((Key = NextKey()) && Key->Type == KeyPress) {
        EXPECT_TRUE(Key->Repeat);
        EXPECT_EQ(Key->VirtualKey, VK_ESCAPE);
        ++Repeats;
    }
    EXPECT_GE(Repeats, 3) << "the key did not repeat";
    ASSERT_TRUE(Key) << "the key was not let go";
    EXPECT_EQ(Key->Type, KeyRelease);
    EXPECT_FALSE(NextKey(200ms)) << "a release came after the last";

    Inject(Escape, true);
    Inject(Escape, false);
    const auto Again = NextKey();
    ASSERT_TRUE(Again && Again->Type == KeyPress);
    EXPECT_FALSE(Again->Repeat) << "a new press is no repeat";
}

TEST_F(KeyboardTest, AKeyLetGoWhileAnotherWindowHadTheFocusIsUp) {
    const KeyCode Space = At("SPCE");
    Inject(Space, true);
    const auto Press = NextKey();
    ASSERT_TRUE(Press && Press->Type == KeyPress);
    Focus(Other);
    Inject(Space, false);
    Focus(Own);
    ASSERT_TRUE(Next([](const XEvent& Event) { return Event.type == FocusIn; }));

    Inject(Space, true);
    Inject(Space, false);
    const auto Again = NextKey();
    ASSERT_TRUE(Again && Again->Type == KeyPress);
    EXPECT_FALSE(Again->Repeat);
}

TEST_F(KeyboardTest, FindsAltWhereverTheModifierMapPutsIt) {
    EXPECT_EQ(Keyboard->Shift(ShiftMask | ControlMask | Mod1Mask | Button1Mask | Button2Mask |
                              Button3Mask),
              TShiftState({ssShift, ssCtrl, ssAlt, ssLeft, ssMiddle, ssRight}));

    // Alt on Mod3 instead of Mod1.
    XModifierKeymap* Map = XGetModifierMapping(Client);
    const int PerModifier = Map->max_keypermod;
    for (int Slot = 0; Slot < PerModifier; ++Slot) {
        std::swap(Map->modifiermap[Mod1MapIndex * PerModifier + Slot],
                  Map->modifiermap[Mod3MapIndex * PerModifier + Slot]);
    }
    ASSERT_EQ(XSetModifierMapping(Client, Map), MappingSuccess);
    XFreeModifiermap(Map);
    ASSERT_TRUE(Next([](const XEvent& Event) {
        return Event.type == MappingNotify && Event.xmapping.request == MappingModifier;
    }));

    EXPECT_FALSE(Keyboard->Shift(Mod1Mask).Contains(ssAlt));
    const KeyCode Alt = At("LALT");
    const KeyCode F4 = At("FK04");
    Inject(Alt, true);
    Inject(F4, true);
    Inject(F4, false);
    Inject(Alt, false);
    ASSERT_TRUE(NextKey()); // Alt itself
    const auto Press = NextKey();
    ASSERT_TRUE(Press && Press->Type == KeyPress);
    EXPECT_EQ(Press->VirtualKey, VK_F4);
    EXPECT_EQ(Press->Shift, TShiftState({ssAlt}));
}

// The program itself: the keys that show the exit hint and end it work under every layout.
// Each case has a server of its own: the hint may outlive a program ended while it is shown.
class ProgramKeys : public testing::TestWithParam<std::tuple<const char*, const char*>> {
protected:
    TSession Server{1280, 800};
};

TEST_P(ProgramKeys, ShowTheExitHint) {
    const auto [Layout, Key] = GetParam();
    LoadLayout(Server, Layout);
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.Key(Key);
    EXPECT_TRUE(WaitFor([&] { return Server.FindWindow("Pimzel V0.01 Beta").has_value(); }));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProgramKeys,
                         testing::Combine(Layouts, testing::Values("Escape", "F1")),
                         [](const auto& Info) {
                             return std::string(std::get<0>(Info.param)) + "_" +
                                    std::get<1>(Info.param);
                         });

class ProgramLayouts : public testing::TestWithParam<const char*> {
protected:
    TSession Server{1280, 800};
};

TEST_P(ProgramLayouts, EndOnAltF4) {
    LoadLayout(Server, GetParam());
    TPimzel Pimzel(Server);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProgramLayouts, Layouts, LayoutName);

} // namespace
