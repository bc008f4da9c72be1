#include "platform/backends/x11/Keyboard.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/input/VirtualKeys.h"

namespace {

// The server's modifier map, with the keysyms of each key on it.
class TModifierMap {
public:
    explicit TModifierMap(Display* Connection) : FModifiers(XGetModifierMapping(Connection)) {
        XDisplayKeycodes(Connection, &FMinCode, &FMaxCode);
        FKeysyms = XGetKeyboardMapping(Connection, static_cast<KeyCode>(FMinCode),
                                       FMaxCode - FMinCode + 1, &FPerCode);
    }
    ~TModifierMap() {
        XFree(FKeysyms);
        if (FModifiers != nullptr) {
            XFreeModifiermap(FModifiers);
        }
    }
    TModifierMap(const TModifierMap&) = delete;
    TModifierMap& operator=(const TModifierMap&) = delete;

    // The mask of the first modifier (Shift to Mod5) a key with one of Keysyms is on, or 0.
    unsigned Holding(std::initializer_list<KeySym> Keysyms) const {
        if (FModifiers == nullptr || FKeysyms == nullptr) {
            return 0;
        }
        const int PerModifier = FModifiers->max_keypermod;
        for (int Modifier = 0; Modifier < 8; ++Modifier) {
            for (int Slot = 0; Slot < PerModifier; ++Slot) {
                const int Code = FModifiers->modifiermap[Modifier * PerModifier + Slot];
                if (Code >= FMinCode && Code <= FMaxCode && Carries(Code, Keysyms)) {
                    return 1u << Modifier;
                }
            }
        }
        return 0;
    }

private:
    bool Carries(int Code, std::initializer_list<KeySym> Keysyms) const {
        const KeySym* OnKey = FKeysyms + (Code - FMinCode) * FPerCode;
        return std::any_of(OnKey, OnKey + FPerCode, [Keysyms](KeySym Each) {
            return std::find(Keysyms.begin(), Keysyms.end(), Each) != Keysyms.end();
        });
    }

    XModifierKeymap* FModifiers;
    int FMinCode = 0;
    int FMaxCode = 0;
    int FPerCode = 0;
    KeySym* FKeysyms = nullptr;
};

} // namespace

TX11Keyboard::TX11Keyboard(Display* Connection) : FConnection(Connection) {
    Bool Supported = False;
    FDetectableAutoRepeat =
        XkbSetDetectableAutoRepeat(FConnection, True, &Supported) != 0 && Supported != 0;
    // Xlib tells of a new layout (a MappingNotify) only once it holds a keyboard map of its own,
    // which it fetches on the first lookup.
    XkbKeycodeToKeysym(FConnection, 0, 0, 0);
    ReadModifiers();
    ReadKeyNames();
}

TX11Keyboard::~TX11Keyboard() {
    if (FKeyNames != nullptr) {
        XkbFreeKeyboard(FKeyNames, 0, True);
    }
}

void TX11Keyboard::ReadModifiers() {
    // Alt is wherever the map puts it: Mod1 by custom, but nothing holds a server to that.
    const TModifierMap Modifiers(FConnection);
    FAltMask = Modifiers.Holding({XK_Alt_L, XK_Alt_R});
    if (FAltMask == 0) {
        FAltMask = Modifiers.Holding({XK_Meta_L, XK_Meta_R});
    }
    FNumLockMask = Modifiers.Holding({XK_Num_Lock});
}

void TX11Keyboard::ReadKeyNames() {
    if (FKeyNames != nullptr) {
        XkbFreeKeyboard(FKeyNames, 0, True);
    }
    FKeyNames = XkbGetMap(FConnection, 0, XkbUseCoreKbd);
    if (FKeyNames != nullptr && XkbGetNames(FConnection, XkbKeyNamesMask, FKeyNames) != Success) {
        XkbFreeKeyboard(FKeyNames, 0, True);
        FKeyNames = nullptr;
    }
}

std::string_view TX11Keyboard::KeyName(KeyCode Code) const {
    if (FKeyNames == nullptr || FKeyNames->names == nullptr || FKeyNames->names->keys == nullptr ||
        Code < FKeyNames->min_key_code || Code > FKeyNames->max_key_code) {
        return {};
    }
    const char* Name = FKeyNames->names->keys[Code].name;
    return {Name, strnlen(Name, XkbKeyNameLength)};
}

Word TX11Keyboard::VirtualKey(const XKeyEvent& Event) const {
    const auto Code = static_cast<KeyCode>(Event.keycode);
    // The key as it is in the event's group, with none of the modifiers that pick another
    // symbol on it (Shift, AltGr) but Num Lock, which makes the keypad's keys digits.
    const unsigned Plain =
        XkbBuildCoreState(Event.state & FNumLockMask, XkbGroupForCoreState(Event.state));
    KeySym Keysym = NoSymbol;
    KeySym Shifted = NoSymbol;
    unsigned Consumed = 0;
    XkbLookupKeySym(FConnection, Code, Plain, &Consumed, &Keysym);
    XkbLookupKeySym(FConnection, Code, Plain | ShiftMask, &Consumed, &Shifted);
    std::array<std::uint32_t, XkbNumKbdGroups> GroupKeysyms{};
    for (int Group = 0; Group < XkbNumKbdGroups; ++Group) {
        GroupKeysyms[static_cast<std::size_t>(Group)] =
            static_cast<std::uint32_t>(XkbKeycodeToKeysym(FConnection, Code, Group, 0));
    }
    return VirtualKeyFor(TKeyLayout{static_cast<std::uint32_t>(Keysym),
                                    static_cast<std::uint32_t>(Shifted), GroupKeysyms,
                                    KeyName(Code)});
}

TButtonSet ButtonsHeldIn(unsigned State) {
    TButtonSet Held = 0;
    for (const auto& [Bits, Button] :
         {std::pair{Button1Mask, mbLeft}, std::pair{Button2Mask, mbMiddle},
          std::pair{Button3Mask, mbRight}}) {
        if ((State & Bits) != 0) {
            Held |= ButtonBit(Button);
        }
    }
    return Held;
}

TShiftState TX11Keyboard::Modifiers(unsigned State) const {
    const std::pair<unsigned, TShiftStateItem> Held[] = {
        {ShiftMask, ssShift}, {ControlMask, ssCtrl}, {FAltMask, ssAlt}};
    TShiftState Shift;
    for (const auto& [Bits, Item] : Held) {
        if ((State & Bits) != 0) {
            Shift << Item;
        }
    }
    return Shift;
}

bool TX11Keyboard::IsRepeat(const XKeyEvent& Event) {
    const auto Code = static_cast<std::size_t>(Event.keycode) % FDown.size();
    if (Event.type == KeyRelease) {
        FDown.reset(Code);
        FReleasedAt[Code] = Event.time;
        return false;
    }
    // Without detectable auto-repeat, a repeat comes as a release and a press at one instant.
    const bool Repeat =
        FDown.test(Code) || (!FDetectableAutoRepeat && FReleasedAt[Code] == Event.time);
    FDown.set(Code);
    return Repeat;
}

void TX11Keyboard::MappingChanged(XMappingEvent& Event) {
    XRefreshKeyboardMapping(&Event);
    if (Event.request == MappingKeyboard || Event.request == MappingModifier) {
        ReadModifiers();
    }
    if (Event.request == MappingKeyboard) {
        ReadKeyNames();
    }
}

void TX11Keyboard::FocusGained() {
    // Only keys let go are cleared: the server's key state is ahead of the events still queued,
    // and a press among them must not look like a repeat.
    char Keys[32] = {};
    XQueryKeymap(FConnection, Keys);
    for (std::size_t Code = 0; Code < FDown.size(); ++Code) {
        if ((static_cast<unsigned char>(Keys[Code / 8]) >> (Code % 8) & 1) == 0) {
            FDown.reset(Code);
        }
    }
}
