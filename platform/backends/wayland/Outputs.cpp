/*
 * Tracks the bound outputs and the latest scale each one announced. Add binds a global and hooks
 * up the listener, which writes the scale into that output's entry, where ScaleOf looks it up by
 * handle.
 */
#include "platform/backends/wayland/Outputs.h"

#include <algorithm>

namespace {

void OnGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t, const char*, const char*, std::int32_t) {}
void OnMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void OnDone(void*, wl_output*) {}

} // namespace

// The scale counts as soon as it arrives, without waiting for done; a factor below 1 is raised to
// 1.
const wl_output_listener TWlOutputs::Listener = {
    .geometry = OnGeometry,
    .mode = OnMode,
    .done = OnDone,
    .scale = [](void* Data, wl_output*,
                std::int32_t Factor) { static_cast<TOutput*>(Data)->Scale = std::max(1, Factor); },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

TWlOutputs::~TWlOutputs() {
    for (const auto& Output : FOutputs) {
        wl_output_destroy(Output->Handle);
    }
}

void TWlOutputs::Add(wl_registry* Registry, std::uint32_t Name, std::uint32_t Version) {
    auto Output = std::make_unique<TOutput>();
    Output->Name = Name;
    // Version 4 is the highest this listener covers: name and description came with it.
    Output->Handle = static_cast<wl_output*>(
        wl_registry_bind(Registry, Name, &wl_output_interface, std::min(Version, 4u)));
    // The listener keeps this raw pointer, so entries live on the heap and stay put when the
    // vector grows.
    wl_output_add_listener(Output->Handle, &Listener, Output.get());
    FOutputs.push_back(std::move(Output));
}

bool TWlOutputs::Remove(std::uint32_t Name) {
    const auto Found = std::find_if(FOutputs.begin(), FOutputs.end(),
                                    [Name](const auto& Output) { return Output->Name == Name; });
    if (Found == FOutputs.end()) {
        return false;
    }
    // The proxy goes before its entry, which the listener writes to.
    wl_output_destroy((*Found)->Handle);
    FOutputs.erase(Found);
    return true;
}

int TWlOutputs::ScaleOf(const wl_output* Output) const {
    for (const auto& Each : FOutputs) {
        if (Each->Handle == Output) {
            return Each->Scale;
        }
    }
    return 1;
}
