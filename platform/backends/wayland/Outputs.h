#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <vector>

// The compositor's outputs are kept here with the scale each asks clients to draw at.
class TWlOutputs {
public:
    TWlOutputs() = default;
    TWlOutputs(const TWlOutputs&) = delete;
    TWlOutputs& operator=(const TWlOutputs&) = delete;
    ~TWlOutputs();

    void Add(wl_registry* Registry, std::uint32_t Name, std::uint32_t Version);
    // Forgets the output whose global Name went away; returns false if it was not an output.
    bool Remove(std::uint32_t Name);

    // Returns the integer scale of Output, or 1 if it is unknown.
    int ScaleOf(const wl_output* Output) const;

private:
    struct TOutput {
        std::uint32_t Name = 0;
        wl_output* Handle = nullptr;
        int Scale = 1;
    };
    static const wl_output_listener Listener;
    std::vector<std::unique_ptr<TOutput>> FOutputs;
};
