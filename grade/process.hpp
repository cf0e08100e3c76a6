// Starting the grader's children and waiting for them within a time: the
// students' runs (in the sandbox or not), the search's own runs and the
// companion's comparisons.  A child is described before it is started, as a
// Plan: what it does between fork and exec is system calls only, on what
// the plan holds, as a child of a program with threads must.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

struct Plan {
    std::vector<std::string> argv;  // argv[0] is the path run
    std::vector<std::string> env;   // the whole environment, NAME=value
    std::array<int, 3> standard{-1, -1, -1};  // standard input, output and error
    // Descriptors that the child keeps, as 3, 4, ... in this order; every
    // other one is closed.
    std::vector<int> keep;
    std::vector<std::pair<int, rlim_t>> limits;  // resource, soft and hard value
    // A cgroup whose cgroup.procs the child joins first, before it gives
    // up any right (empty: none).
    std::string cgroupProcs;
    bool asNobody = false;         // the child becomes user and group 65534, with no other group
    bool noNewPrivileges = false;  // and no set-user-ID program can give it more
    // The box: a tmpfs mounted on this folder, with these options, in a
    // user and mount namespace of the child's own (empty: none), and the
    // program written into it as box/program.
    std::string box;
    std::string boxOptions;
    const std::string* program = nullptr;
    std::string chdir;  // where the child runs (empty: here)
};

struct Ended {
    int status = -1;         // the exit status, or 128 + the signal's number
    bool timedOut = false;   // killed when its time was up
    bool stopped = false;    // killed as the grader was stopped
    std::string failure;     // the child could not be started: what failed, and why
};

// Starts the plan, waits for it at most seconds, and returns how it ended.
// When its time is up, or when stop (an eventfd) becomes readable, the
// child and its process group are killed.
Ended runPlan(const Plan& plan, double seconds, int stop);

// Writes an executable file at path, mode 0755, owned by user and group
// owner (-1: as made): with no child started meanwhile, which would hold it
// open for writing and make its exec fail (ETXTBSY).  false with errno set.
bool writeProgram(const std::string& path, const std::string& bytes, int owner);

// The name of a signal ("SIGSEGV"), or "signal N".
std::string signalName(int signal);
