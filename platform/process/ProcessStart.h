#pragma once

// Makes the process safe to run in whatever state it was started: standard descriptors that
// were left closed are opened onto /dev/null, and SIGPIPE is ignored. Call it before anything
// opens a file.
void PrepareProcess();
