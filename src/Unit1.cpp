/*
 * Draws a circle at each mouse move, plays a sound for a mouse press and answers Escape or F1 with
 * a message box. The constructor hands the named handlers to ReadDescription, and FormCreate reads
 * the sound paths that the press handler later plays.
 */
#include "src/Unit1.h"

#include <iterator>

#include "platform/forms/Application.h"
#include "platform/forms/MessageBox.h"
#include "platform/input/KeyCodes.h"
#include "platform/process/FileNames.h"
#include "platform/settings/IniFiles.h"
#include "platform/settings/SettingsPlace.h"
#include "platform/sound/Sound.h"

TForm1* Form1 = nullptr;

const THandlerTable<TForm1> TForm1::Handlers{
    {"FormMouseMove", &TForm1::FormMouseMove},
    {"FormMouseDown", &TForm1::FormMouseDown},
    {"FormKeyDown", &TForm1::FormKeyDown},
    {"FormCreate", &TForm1::FormCreate},
};

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    ReadDescription("TForm1", Handlers.For(this));
}

void TForm1::FormMouseMove(TObject*, TShiftState, int X, int Y) {
    // The corners lie 10 either side of the pointer: at (50, 40) the box runs from (40, 30) to
    // (60, 50).
    Canvas.Ellipse(X - 10, Y - 10, X + 10, Y + 10);
}

void TForm1::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    // Indexed by the button's value, so the order here must stay that of TMouseButton. Members are
    // pointed to, not strings copied, so a press plays the path the form holds at that moment.
    static constexpr std::string TForm1::*ButtonSounds[] = {&TForm1::LeftSound, &TForm1::RightSound,
                                                            &TForm1::MiddleSound};
    // Buttons past the table's three entries play nothing.
    if (Button < std::size(ButtonSounds)) {
        sndPlaySoundA((this->*ButtonSounds[Button]).c_str(), SND_ASYNC);
    }
}

void TForm1::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE || Key == VK_F1) {
        Application->MessageBox("Sie können das Programm nur mit Alt-F4 beenden",
                                "Pimzel V0.01 Beta", MB_OK);
    }
}

void TForm1::FormCreate(TObject*) {
    const TIniFile Settings(
        FindSettingsFile(ExtractFilePath(Application->ExeName()), "pimzel.ini"));
    LeftSound = Settings.ReadString("Sound", "left", "c:\\windows\\media\\chimes.wav");
    RightSound = Settings.ReadString("Sound", "right", "c:\\windows\\media\\tada.wav");
    MiddleSound = Settings.ReadString("Sound", "middle", "c:\\windows\\media\\ding.wav");
    // Comes after the three reads because it is given the paths they produced, defaults included.
    PrepareSounds({LeftSound, RightSound, MiddleSound});
}
