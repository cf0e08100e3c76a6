// arguments.hpp - the command line: the options of a run, --help and
// --version.
#pragma once

struct Options {
    bool noTrace = false;   // --no-trace, -q: no trace at all, and the quick search
    bool cheapest = false;  // --cheapest: the lowest total of any assignment
};

struct Arguments {
    bool run = true;   // false: the program ends at once with status
    int status = 0;
    Options options;
};

// Reads the arguments in order.  The first that is not an option of the run
// decides: --help and --version are answered (on standard output), anything
// else is refused (exit status 2) before anything is read.
Arguments readArguments(int argc, char** argv);
