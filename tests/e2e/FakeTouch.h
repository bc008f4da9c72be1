#pragma once

// Fingers on a kwin compositor's touch screen, through its fake input
// (org_kde_kwin_fake_input), which it grants to every client when started to skip its checks.

#include <cstdint>
#include <string>

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;

class TFakeTouch {
public:
    // Connects to the compositor on Socket (a path); says in Failure why it could not.
    explicit TFakeTouch(const std::string& Socket);
    ~TFakeTouch();
    TFakeTouch(const TFakeTouch&) = delete;
    TFakeTouch& operator=(const TFakeTouch&) = delete;

    const std::string& Failure() const { return FFailure; }
    // At X, Y in the compositor's logical pixels.
    void Down(std::uint32_t Finger, int X, int Y);
    void Motion(std::uint32_t Finger, int X, int Y);
    void Up(std::uint32_t Finger);
    void Cancel();
    // Ends the frame of what was sent, and returns once the compositor has it all.
    void Frame();

private:
    wl_display* FDisplay = nullptr;
    wl_registry* FRegistry = nullptr;
    org_kde_kwin_fake_input* FInput = nullptr;
    std::string FFailure;
};
