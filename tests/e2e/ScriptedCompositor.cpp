// A Wayland compositor that does only what a test tells it, to show how the program meets one
// that misbehaves: it offers the globals a window needs (or not all of them) and answers a new
// window with the size it is told, or never. It shows nothing; every request it does not script
// is accepted and forgotten.
//
//   ScriptedCompositor SOCKET [--without GLOBAL]... [--compositor-version N]
//                             [--configure never|WIDTHxHEIGHT]
//
// It listens on SOCKET in XDG_RUNTIME_DIR until it is killed, and says it does by a file
// SOCKET.ready beside it: the socket's file is there a moment before it takes connections.
#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "xdg-shell-server.h"

namespace {

struct TScript {
    std::set<std::string> Without;
    int CompositorVersion = 4;
    bool Configures = true;
    int Width = 0;
    int Height = 0;
};

TScript Script;

int Dispatch(const void*, void* Target, std::uint32_t Opcode, const wl_message* Message,
             wl_argument* Arguments);

wl_resource* Make(wl_client* Client, const wl_interface* Interface, int Version, std::uint32_t Id,
                  void* Data) {
    wl_resource* Made = wl_resource_create(Client, Interface, Version, Id);
    if (Made == nullptr) {
        wl_client_post_no_memory(Client);
        return nullptr;
    }
    wl_resource_set_dispatcher(Made, Dispatch, nullptr, Data, nullptr);
    return Made;
}

// A new toplevel gets its size at once, as the first configure a compositor sends.
void Configure(wl_resource* Toplevel, wl_resource* ShellSurface) {
    if (!Script.Configures) {
        return;
    }
    wl_array States;
    wl_array_init(&States);
    xdg_toplevel_send_configure(Toplevel, Script.Width, Script.Height, &States);
    wl_array_release(&States);
    xdg_surface_send_configure(ShellSurface, 1);
}

// Every request of every object comes here: the objects it makes are made (of the interface the
// protocol names), a destructor destroys, and the toplevel is configured.
int Dispatch(const void*, void* Target, std::uint32_t, const wl_message* Message,
             wl_argument* Arguments) {
    auto* Resource = static_cast<wl_resource*>(Target);
    wl_client* Client = wl_resource_get_client(Resource);
    const int Version = wl_resource_get_version(Resource);
    const std::string_view Name = Message->name;
    int Argument = 0;
    for (const char* Type = Message->signature; *Type != '\0'; ++Type) {
        if (*Type == '?' || (*Type >= '0' && *Type <= '9')) {
            continue;
        }
        if (*Type == 'n') {
            wl_resource* Made =
                Make(Client, Message->types[Argument], Version, Arguments[Argument].n, Resource);
            if (Made != nullptr && Name == "get_toplevel") {
                Configure(Made, Resource);
            }
        }
        ++Argument;
    }
    if (Name == "destroy" || Name == "release") {
        wl_resource_destroy(Resource);
    }
    return 0;
}

void Bind(wl_client* Client, void* Data, std::uint32_t Version, std::uint32_t Id) {
    Make(Client, static_cast<const wl_interface*>(Data), static_cast<int>(Version), Id, nullptr);
}

void Offer(wl_display* Display, const wl_interface& Interface, int Version) {
    if (Script.Without.count(Interface.name) == 0) {
        wl_global_create(Display, &Interface, Version, const_cast<wl_interface*>(&Interface), Bind);
    }
}

bool ReadScript(int Count, char* Arguments[]) {
    for (int I = 2; I + 1 < Count; I += 2) {
        const std::string_view Option = Arguments[I];
        const char* Value = Arguments[I + 1];
        if (Option == "--without") {
            Script.Without.insert(Value);
        } else if (Option == "--compositor-version") {
            Script.CompositorVersion = std::atoi(Value);
        } else if (Option == "--configure") {
            Script.Configures = std::strcmp(Value, "never") != 0;
            if (Script.Configures &&
                std::sscanf(Value, "%dx%d", &Script.Width, &Script.Height) != 2) {
                return false;
            }
        } else {
            return false;
        }
    }
    return Count >= 2 && Count % 2 == 0;
}

} // namespace

int main(int Count, char* Arguments[]) {
    if (!ReadScript(Count, Arguments)) {
        std::fprintf(stderr,
                     "usage: %s SOCKET [--without GLOBAL]... [--compositor-version N] "
                     "[--configure never|WIDTHxHEIGHT]\n",
                     Arguments[0]);
        return 2;
    }
    wl_display* Display = wl_display_create();
    if (Display == nullptr || wl_display_add_socket(Display, Arguments[1]) != 0) {
        std::perror("cannot listen");
        return 1;
    }
    Offer(Display, wl_compositor_interface, Script.CompositorVersion);
    Offer(Display, xdg_wm_base_interface, 2);
    if (Script.Without.count(wl_shm_interface.name) == 0) {
        wl_display_init_shm(Display);
    }
    const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
    std::FILE* Ready =
        Runtime == nullptr
            ? nullptr
            : std::fopen((std::string(Runtime) + "/" + Arguments[1] + ".ready").c_str(), "w");
    if (Ready == nullptr || std::fclose(Ready) != 0) {
        std::perror("cannot say it listens");
        return 1;
    }
    wl_display_run(Display);
    return 0;
}
