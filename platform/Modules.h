#pragma once

// The program's own modules: parts that the first frame does not need (a backend, the message
// box, the sound libraries), each a shared object beside the executable, in the build tree as in
// the installation. Each exposes one C entry point whose name carries its interface's version,
// so that a module left over from another build is refused rather than called.
// Returns the entry point, or nullptr where the module is missing, cannot be loaded or is of
// another version; also where the executable's folder cannot be told, and where that folder or
// the module belongs to a user other than root and the one running the program or is writable
// by group or others: a module runs with the rights of whoever runs the program, root's too.
// A module once loaded stays loaded until the process ends: the libraries it pulls in keep
// threads and exit handlers that must not lose their code.
void* FindModuleEntry(const char* ModuleName, const char* EntryName);

template <typename TEntry> TEntry* FindModuleEntry(const char* ModuleName, const char* EntryName) {
    return reinterpret_cast<TEntry*>(FindModuleEntry(ModuleName, EntryName));
}
