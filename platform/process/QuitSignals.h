#pragma once

// SIGINT, SIGTERM and SIGHUP (Ctrl+C in a terminal, the session ending, the terminal closed) as
// something an event loop can wait on: while this lives, each makes Fd() readable.
class TQuitSignals {
public:
    TQuitSignals();
    ~TQuitSignals();
    TQuitSignals(const TQuitSignals&) = delete;
    TQuitSignals& operator=(const TQuitSignals&) = delete;

    int Fd() const { return FRead; }
    // Whether a signal came since the last call; never blocks.
    bool Take();
    // Empties the pipe; call it whenever Fd() is readable, so that the next wait sleeps again.
    // What a signal wrote stays known to Take.
    void Drain();

private:
    int FRead = -1;
};
