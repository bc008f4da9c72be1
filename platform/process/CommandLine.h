#pragma once

#include <span>
#include <string>

// What the command line asks of the program before it opens anything. It takes no options of its
// own, only the two every command answers; anything else is a mistake to point out, not to ignore.
struct TCommandLineAnswer {
    // True for an empty command line: the program starts. Otherwise it ends with ExitStatus after
    // printing Text, on stdout for status 0 and on stderr for any other.
    bool Run;
    int ExitStatus;
    std::string Text;
};

// Arguments are those after the program's name.
TCommandLineAnswer AnswerCommandLine(std::span<const char* const> Arguments);

// Prints the answer to the command line and ends the process, unless it is to run.
void HandleCommandLine(int ArgumentCount, char* Arguments[]);
