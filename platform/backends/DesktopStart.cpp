// The application's start on the desktop's window system. These overloads of
// TApplication::Initialize live beside the backend table rather than in Application.cpp: only the
// program calls them, so only the program links the backends, and a test that hands Initialize a
// window system of its own links no window system's library.

#include "platform/backends/BackendTable.h"
#include "platform/forms/Application.h"
#include "platform/process/CommandLine.h"

void TApplication::Initialize() {
    if (FWindowSystem) {
        return;
    }
    try {
        Initialize(OpenWindowSystem());
    } catch (const EPlatformError& Error) {
        FatalError(Error.what());
    }
}

void TApplication::Initialize(int ArgumentCount, char* Arguments[]) {
    HandleCommandLine(ArgumentCount, Arguments);
    Initialize();
}
