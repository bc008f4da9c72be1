#pragma once

#include <string>

#include "platform/process/Modules.h"

// What the modules make, declared only: the table names them, and whoever opens a module
// includes the interface it uses, so that the table stands below every part that opens one.
class TSoundDevice;
class TSoundOutput;
class TTextRenderer;
class TWindowSystem;

// Every module of the program, one row each: its file beside the executable, its entry point and
// what it is. A module's target in CMake (add_pimzel_module) makes the file; its entry point is
// defined with PIMZEL_MODULE_ENTRY and EnterModule, with the type declared here, so that a
// definition of another shape does not build.

// The X11 backend on the display named: its libraries are mapped only where X11 is chosen.
extern "C" TWindowSystem*
    PIMZEL_MODULE_ENTRY(PimzelOpenX11WindowSystem)(std::string& Reason,
                                                   const char* DisplayName) noexcept;
inline constexpr TModule<decltype(PIMZEL_MODULE_ENTRY(PimzelOpenX11WindowSystem))> X11Module{
    "pimzel-x11.so", PIMZEL_MODULE_SYMBOL(PimzelOpenX11WindowSystem), "the X11 backend"};

// The Wayland backend on the compositor WAYLAND_DISPLAY names, opened only where Wayland is
// chosen.
extern "C" TWindowSystem*
    PIMZEL_MODULE_ENTRY(PimzelOpenWaylandWindowSystem)(std::string& Reason) noexcept;
inline constexpr TModule<decltype(PIMZEL_MODULE_ENTRY(PimzelOpenWaylandWindowSystem))>
    WaylandModule{"pimzel-wayland.so", PIMZEL_MODULE_SYMBOL(PimzelOpenWaylandWindowSystem),
                  "the Wayland backend"};

// The message box's text at Points for Dpi (fontconfig, FreeType), opened on the first box.
extern "C" TTextRenderer* PIMZEL_MODULE_ENTRY(PimzelOpenTextRenderer)(std::string& Reason,
                                                                      double Points,
                                                                      double Dpi) noexcept;
inline constexpr TModule<decltype(PIMZEL_MODULE_ENTRY(PimzelOpenTextRenderer))> TextModule{
    "pimzel-text.so", PIMZEL_MODULE_SYMBOL(PimzelOpenTextRenderer), "the fonts"};

// Decoding and output for the sound service (libsndfile, PulseAudio, alsa-lib), opened once the
// window is up.
extern "C" TSoundDevice* PIMZEL_MODULE_ENTRY(PimzelCreateSoundDevice)(std::string& Reason) noexcept;
inline constexpr TModule<decltype(PIMZEL_MODULE_ENTRY(PimzelCreateSoundDevice))> SoundModule{
    "pimzel-sound.so", PIMZEL_MODULE_SYMBOL(PimzelCreateSoundDevice), "the sound"};

// The sound card's output through alsa-lib, which the sound module opens only where no sound
// server answers; its type is the sound module's own.
extern "C" TSoundOutput* PIMZEL_MODULE_ENTRY(PimzelOpenSoundCard)(std::string& Reason) noexcept;
inline constexpr TModule<decltype(PIMZEL_MODULE_ENTRY(PimzelOpenSoundCard))> SoundCardModule{
    "pimzel-sound-card.so", PIMZEL_MODULE_SYMBOL(PimzelOpenSoundCard), "the sound card's output"};
