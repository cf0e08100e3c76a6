// arguments.hpp - the command line: the options of a run, the file the
// problem is read from, --help and --version.
#pragma once

struct Options {
    bool noTrace = false;   // --no-trace, -q: no trace at all, and the quick search
    bool cheapest = false;  // --cheapest: the lowest total of any assignment
    bool batch = false;     // --batch: problems one after another, no trace
    bool json = false;      // --json: each result as one line of JSON
};

struct Arguments {
    bool run = true;   // false: the program ends at once with status
    int status = 0;
    Options options;
    const char* file = nullptr;  // the problem's file; nullptr or "-": standard input
};

// Reads the arguments in order.  The first that is neither an option of the
// run nor the one file decides: --help and --version are answered (on
// standard output), anything else is refused (exit status 2) before anything
// is read.
Arguments readArguments(int argc, char** argv);
