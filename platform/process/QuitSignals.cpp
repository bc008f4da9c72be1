#include "platform/process/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/core/PlatformError.h"

namespace {

// Written from the signal handler, which may do nothing but set a flag and write(2): the flag
// spares the loop a read of the pipe on every batch, the pipe wakes it where it sleeps.
volatile sig_atomic_t WriteEnd = -1;
volatile sig_atomic_t Raised = 0;

void Notify(int) {
    // The code the signal interrupted may be about to read errno.
    const int SavedErrno = errno;
    Raised = 1;
    const char Byte = 1;
    // A full pipe already says that a signal came.
    [[maybe_unused]] const ssize_t Written = write(WriteEnd, &Byte, 1);
    errno = SavedErrno;
}

constexpr std::array<int, 3> QuitSignalNumbers{SIGINT, SIGTERM, SIGHUP};
// What each signal did before, given back when the loop goes.
std::array<struct sigaction, QuitSignalNumbers.size()> PreviousActions;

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
    for (std::size_t I = 0; I < QuitSignalNumbers.size(); ++I) {
        sigaction(QuitSignalNumbers[I], nullptr, &PreviousActions[I]);
        // A signal the program was started with ignored stays ignored: nohup keeps it running
        // when the terminal closes, a shell's background job keeps it from Ctrl+C.
        if (PreviousActions[I].sa_handler != SIG_IGN) {
            sigaction(QuitSignalNumbers[I], &Action, nullptr);
        }
    }
}

TQuitSignals::~TQuitSignals() {
    for (std::size_t I = 0; I < QuitSignalNumbers.size(); ++I) {
        sigaction(QuitSignalNumbers[I], &PreviousActions[I], nullptr);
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
