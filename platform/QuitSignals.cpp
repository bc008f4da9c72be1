#include "platform/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>

#include "platform/PlatformError.h"

namespace {

// Written from the signal handler, which may do nothing but set a flag and write(2): the flag
// spares the loop a read of the pipe on every batch, the pipe wakes it where it sleeps.
volatile sig_atomic_t WriteEnd = -1;
volatile sig_atomic_t Raised = 0;

void Notify(int) {
    Raised = 1;
    const char Byte = 1;
    // A full pipe already says that a signal came.
    [[maybe_unused]] const ssize_t Written = write(WriteEnd, &Byte, 1);
}

constexpr std::array<int, 2> QuitSignalNumbers{SIGINT, SIGTERM};

} // namespace

TQuitSignals::TQuitSignals() {
    int Ends[2];
    if (pipe2(Ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw EPlatformError("cannot make a pipe for the quit signals");
    }
    FRead = Ends[0];
    WriteEnd = Ends[1];
    struct sigaction Action {};
    Action.sa_handler = Notify;
    Action.sa_flags = SA_RESTART;
    sigemptyset(&Action.sa_mask);
    for (int Signal : QuitSignalNumbers) {
        sigaction(Signal, &Action, nullptr);
    }
}

TQuitSignals::~TQuitSignals() {
    struct sigaction Default {};
    Default.sa_handler = SIG_DFL;
    for (int Signal : QuitSignalNumbers) {
        sigaction(Signal, &Default, nullptr);
    }
    close(WriteEnd);
    WriteEnd = -1;
    close(FRead);
}

bool TQuitSignals::Take() {
    if (Raised == 0) {
        return false;
    }
    Raised = 0;
    Drain();
    return true;
}

void TQuitSignals::Drain() {
    // The handler sets the flag before it writes, so no byte read here is lost to Take. The pipe
    // holds at most its capacity; the bound keeps a writer that never stops from keeping us here.
    constexpr int MaxReads = 16;
    std::array<char, 4096> Bytes;
    for (int Read = 0; Read < MaxReads && read(FRead, Bytes.data(), Bytes.size()) > 0; ++Read) {
    }
}
