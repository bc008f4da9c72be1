#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/PlatformError.h"

// The program's own modules: parts that the first frame does not need, each a shared object
// beside the executable, in the build tree as in the installation. ModuleTable.h lists them.
//
// Each exposes one C entry point. Its symbol ends in the build's stamp (PIMZEL_MODULE_STAMP: the
// project's version and a hash of the layer's headers, which the modules' objects share), so
// that a module left over from another build is refused rather than called through a vtable
// that may not match. Every entry point has one shape: it is noexcept, takes the reason it
// fails in its first argument and returns null where it makes nothing (EnterModule).

#define PIMZEL_MODULE_PASTE_(Name, Stamp) Name##Stamp
#define PIMZEL_MODULE_PASTE(Name, Stamp) PIMZEL_MODULE_PASTE_(Name, Stamp)
#define PIMZEL_MODULE_TEXT_(Symbol) #Symbol
#define PIMZEL_MODULE_TEXT(Symbol) PIMZEL_MODULE_TEXT_(Symbol)
// The entry point called Name in this build, as the module defines it and as the program looks
// it up (PIMZEL_MODULE_SYMBOL).
#define PIMZEL_MODULE_ENTRY(Name) PIMZEL_MODULE_PASTE(Name, PIMZEL_MODULE_STAMP)
#define PIMZEL_MODULE_SYMBOL(Name) PIMZEL_MODULE_TEXT(PIMZEL_MODULE_ENTRY(Name))

// One row of the module table: the file, the entry point's symbol, and what the module is for
// the user's message ("the Wayland backend"). TEntry is the entry point's type.
template <typename TEntry> struct TModule {
    const char* FileName;
    const char* Symbol;
    const char* What;
};

// The entry point of Module, from beside the executable. Throws EPlatformError with one line
// that names the file: where the executable's folder cannot be told; where the module is missing;
// where it, what a link to it points at, or the folder either is in belongs to a user other than
// root and the one running the program or is writable by group or others (a module runs with
// the rights of whoever runs the program, root's too), which counts as missing; where it cannot
// be loaded; and where it is from another build.
// A module once loaded stays loaded until the process ends: the libraries it pulls in keep
// threads and exit handlers that must not lose their code.
void* FindModuleEntry(const char* FileName, const char* Symbol, const char* What);

// Opens Module and calls its entry point with Arguments; throws EPlatformError where it cannot be
// loaded or its entry point says why it made nothing.
template <typename TResult, typename... TArguments>
std::unique_ptr<TResult>
OpenModule(const TModule<TResult*(std::string& Reason, TArguments...) noexcept>& Module,
           std::type_identity_t<TArguments>... Arguments) {
    using TEntry = TResult*(std::string&, TArguments...) noexcept;
    const auto Entry =
        reinterpret_cast<TEntry*>(FindModuleEntry(Module.FileName, Module.Symbol, Module.What));
    std::string Reason;
    std::unique_ptr<TResult> Made(Entry(Reason, Arguments...));
    if (Made == nullptr) {
        throw EPlatformError(Reason.empty() ? std::string(Module.What) + " failed" : Reason);
    }
    return Made;
}

// The body of an entry point: what Make returns, or null with the reason in Reason where it
// throws, since no exception may cross the C boundary.
template <typename TMake>
auto EnterModule(std::string& Reason, TMake&& Make) noexcept -> decltype(Make().release()) {
    const auto Say = [&Reason](const char* What) noexcept {
        try {
            Reason = What;
        } catch (...) {
            // Without memory for the reason the caller still says which module failed.
        }
    };
    try {
        return Make().release();
    } catch (const std::exception& Error) {
        Say(Error.what());
    } catch (...) {
        Say("an unknown error");
    }
    return nullptr;
}
