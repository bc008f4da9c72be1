#pragma once

// A window system for the layer's tests and benchmarks: windows are pixels in memory and events
// come from a script, so the whole layer runs with no display.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/forms/MessageBox.h"
#include "platform/windowing/WindowSystem.h"

// A window whose contents are pixels in memory, as large as the screen.
class TMemoryWindow : public TNativeWindow {
public:
    TMemoryWindow(TWindowId Id, TWindowSettings Settings, int Width, int Height);

    TWindowId Id() const override { return FId; }
    void Show() override { FShown = true; }
    TPaintDevice& PaintDevice() override { return FDevice; }
    void Present() override { ++FPresents; }

    const TWindowSettings& Settings() const { return FSettings; }
    bool Shown() const { return FShown; }
    int Presents() const { return FPresents; }
    TColor PixelAt(int X, int Y) const { return FDevice.Surface().ColorAt(X, Y); }
    const std::vector<std::uint32_t>& Pixels() const { return FPixels; }
    // What a window system does where the window is uncovered: fills Area with its colour.
    void Refill(const TRect& Area);

private:
    TWindowId FId;
    TWindowSettings FSettings;
    std::vector<std::uint32_t> FPixels;
    TSurfaceDevice FDevice;
    bool FShown = false;
    int FPresents = 0;
};

// A message box as it showed: its window's caption and its pixels, focused.
struct TShownBox {
    std::string Caption;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    bool operator==(const TShownBox&) const = default;
};

// The box the layer shows for Text and Caption on this window system, for comparing with.
TShownBox ExpectedBox(std::string_view Text, std::string_view Caption);

class TScriptedWindowSystem : public TWindowSystem {
public:
    static constexpr int ScreenWidth = 640;
    static constexpr int ScreenHeight = 480;

    // The script. Each event is stamped one millisecond after the one before and goes to the
    // first window made, unless it names another.
    void Push(TWindowEvent Event);
    void Move(int X, int Y);
    void Press(TMouseButton Button, TShiftState Shift = {});
    void KeyDown(Word Key, TShiftState Shift = {}, bool Repeat = false);
    void KeyUp(Word Key, TShiftState Shift = {});
    // A key pressed and let go.
    void Type(Word Key, TShiftState Shift = {});
    void Close();
    void Quit();
    // Runs Action when the script reaches this point, after the events before it were handled.
    void Then(std::function<void()> Action);
    // The window system refills Area of the first window, as where a window over it went away.
    void Expose(const TRect& Area);

    TMemoryWindow& Window(std::size_t Index = 0) const { return *FWindows.at(Index); }
    // The boxes shown so far, and what happens while one is up: the user presses Return on it
    // after that.
    std::vector<TShownBox> Boxes;
    std::function<void()> WhileBoxIsUp;
    // False: no dialog can be made, as where no font opens.
    bool MakesDialogs = true;
    // How often the loop waited with the script used up; the wait ends the session then.
    int DryWaits = 0;

    std::size_t Take(std::span<TWindowEvent> Batch) override;
    void Wait() override;
    std::unique_ptr<TNativeWindow> CreateWindow(const TWindowSettings& Settings) override;
    // Like a bare Wayland compositor: a dialog draws its own title bar.
    TDialogLook DialogLook(const TNativeWindow*) const override { return {false, 1.0}; }

private:
    using TStep = std::variant<TWindowEvent, std::function<void()>>;
    class TDialog;
    void DialogShown(TWindowId Id);

    TEventTime FClock = 1000;
    TWindowId FNextId = 1;
    std::vector<TMemoryWindow*> FWindows;
    std::vector<TDialog*> FDialogs;
    std::deque<TStep> FScript;
};
