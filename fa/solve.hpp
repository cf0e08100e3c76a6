// The search's own trace of a problem, for --compare given the problem
// rather than a trace: hozzarendeles run on it, the program beside this
// companion or else the one on PATH, its trace read as it comes.
#pragma once

#include <cstdio>
#include <string>

#include <sys/types.h>

struct Solving {
    pid_t pid = -1;
    std::FILE* trace = nullptr;   // the program's standard error, as it writes it
    std::FILE* result = nullptr;  // its standard output, whole once it has ended
};

// Thrown when the program cannot be run, or fails.
struct SolveFailure {
    std::string message;
};

// Starts the program on the problem that problem holds from where it has
// been read to: a file is handed to the program at that place, anything
// else (a pipe) copied to a temporary file a buffer at a time, so that an
// input however long is never held in memory.
Solving startSolving(std::FILE* problem);
// Stops reading the trace (the program then finishes without one, as it
// does when nobody reads it), waits for the program, and returns its result.
std::string finishSolving(Solving& run);
