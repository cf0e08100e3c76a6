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

// Starts the program on the problem.
Solving startSolving(const std::string& problem);
// Stops reading the trace (the program then finishes without one, as it
// does when nobody reads it), waits for the program, and returns its result.
std::string finishSolving(Solving& run);
