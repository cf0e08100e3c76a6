// Where a student's program runs: a sandbox of its own for each run, made
// by bubblewrap (bwrap), or, with --unsafe-no-sandbox where none can be
// made, a folder of its own and the limits alone.
//
// The sandbox: bwrap started as nobody (65534) when the grader is root, as
// the grader's user otherwise, with no environment and no descriptor but
// standard input, output and error (and its own two: the seccomp filter
// and its status); no network, no other process to see, no user namespace
// to make; nothing of the filesystem but /usr read-only, /dev with null,
// zero, full, random and urandom only, its own /proc, and the box: a tmpfs
// of its own, of --box MB and --files files, mounted by the grader's child
// in a user and mount namespace of its own, with a copy of the program.
// A seccomp filter refuses ptrace and its kin (process 1 of the sandbox
// is bwrap's, which a program could otherwise stop), memfd_create and
// System V shared memory (memory no limit of a process counts).  Inside,
// prlimit sets the limits of each process: CPU time, file size, processes
// (counted in the run's own user namespace: each run has its own), no core
// dump, and, where there is no cgroup, the address space.
//
// Memory: where the machine lets the grader make cgroups (v1's memory
// controller or v2's, under the grader's own cgroup), each run has one,
// which holds all its processes and what it writes in its box to --memory
// MB, and is emptied when the run ends; elsewhere each process is held to
// --memory MB of address space, and memory in files (the box) is counted
// only by the box's size.
#pragma once

#include <memory>
#include <string>

#include "process.hpp"

struct Limits {
    long cpu = 5;           // seconds of CPU time, of each process
    double time = 20;       // seconds of the clock, of the whole run
    long memory = 512;      // MB
    long output = 16;       // MB of each file written
    long processes = 16;
    long box = 64;          // MB
    long files = 1000;      // in the box
};

class Cgroups;

struct RunEnd {
    Ended ended;
    bool outOfMemory = false;  // its cgroup killed a process for want of memory
    std::string fault;         // the grader's, not the program's: what failed (empty: none)
};

class Containment {
public:
    // sandboxed: in bwrap (the path or name bwrap); work: the grader's
    // temporary folder.
    Containment(const Limits& limits, bool sandboxed, const std::string& bwrap, const std::string& work);
    ~Containment();
    Containment(const Containment&) = delete;
    Containment& operator=(const Containment&) = delete;

    // Runs a program that does nothing as every program will be run; empty
    // when it ran, else what went wrong.
    std::string probe();
    // Runs the program (its bytes) in a box of its own on standard input
    // in, its outputs to out and err; slot is the worker's, whose box it
    // uses; stop, an eventfd, ends it early.  A run can fail through the
    // grader's fault, which says so.
    RunEnd run(const std::string& program, int in, int out, int err, int slot, int stop, int run);

    bool sandboxed() const { return sandboxed_; }
    bool cgroups() const { return cgroups_ != nullptr; }
    // What holds the runs, and how memory is limited, in a sentence each.
    std::string containmentText() const;
    std::string memoryText() const;

private:
    Plan planFor(const std::string& program, int in, int out, int err, const std::string& box) const;

    Limits limits_;
    bool sandboxed_;
    std::string bwrap_;
    std::string work_;
    std::string seccomp_;  // the filter's file
    bool root_;
    std::unique_ptr<Cgroups> cgroups_;
    std::string noCgroup_;  // why there is none
};
