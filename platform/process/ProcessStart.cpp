#include "platform/process/ProcessStart.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

void PrepareProcess() {
    // A launcher may start the program with stdin, stdout or stderr closed. The next file opened
    // would take that number (the X connection, the quit signals' pipe), and the first message a
    // library writes to stderr would land in it. open(2) takes the lowest free number: Fd itself,
    // the ones below it being open by now.
    for (int Fd = STDIN_FILENO; Fd <= STDERR_FILENO; ++Fd) {
        if (fcntl(Fd, F_GETFD) == -1 && errno == EBADF) {
            open("/dev/null", O_RDWR);
        }
    }
    // A write to a pipe or socket that nobody reads any more (stderr's reader gone, the X server
    // gone) then fails with EPIPE, which the caller handles, rather than killing the process
    // before it can say why.
    struct sigaction Ignore {};
    Ignore.sa_handler = SIG_IGN;
    sigemptyset(&Ignore.sa_mask);
    sigaction(SIGPIPE, &Ignore, nullptr);
}
