// arguments.hpp - the command line: the options of a run, the files the
// problems are read from, --help and --version.
#pragma once

#include <vector>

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
    const char* file = nullptr;      // the problem's file; nullptr or "-": standard input
    std::vector<const char*> files;  // every file named, in order (--batch reads them all)
};

// Reads the arguments in order; after "--" each is a file, whatever it
// starts with.  The first that is neither an option of the run nor a file
// decides: --help (-h) and --version (-V) are answered (on standard
// output), anything else is refused (exit status 2) before anything is
// read.  Without --batch, a second file is refused the same way.
Arguments readArguments(int argc, char** argv);
