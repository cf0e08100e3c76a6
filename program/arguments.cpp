// The command line (arguments.hpp).
#include "arguments.hpp"

#include <cerrno>
#include <string_view>

#include <unistd.h>

#include "lines.hpp"

#ifndef HOZZA_VERSION
// Stands in only when the build defines no version. It must stay a string literal, because
// --version joins it to the literals on either side at compile time.
#define HOZZA_VERSION "(unversioned build)"
#endif

namespace {

// The limits and exit statuses quoted here are plain text, so a change to them in the code has to
// be repeated here.
const char* const usage =
    "usage: hozzarendeles [--no-trace] [--cheapest] < problem\n"
    "\n"
    "Solves one minimum-cost assignment problem by bounded backtracking.  Standard\n"
    "input: N and M (at most 20 rows and 20 columns), then for each row its pair\n"
    "count and that many \"column cost\" pairs; cost 0 means not allowed.\n"
    "Standard output: the lowest total the search finds, and the row chosen for\n"
    "each column; -1 when no assignment costs less than 100000.  Standard error:\n"
    "a trace of the whole search.  Without a trace (standard error on /dev/null,\n"
    "or --no-trace) the same result comes within milliseconds.\n"
    "\n"
    "  -q, --no-trace  write no trace, wherever standard error goes\n"
    "  --cheapest      answer the lowest total of any assignment (first in the\n"
    "                  search's order among equals), which the search can miss\n"
    "                  when a cost is negative; the trace is the search's still\n"
    "  --help          this text\n"
    "  --version       the program's name and version\n"
    "\n"
    "Exit status: 0 the result was written; 1 the input was refused, or the\n"
    "result could not be written; 2 a bad argument.  A reader of the result that\n"
    "goes away ends the program by SIGPIPE.  See hozzarendeles(1).\n";

// Turns the outcome of the write into the exit status that readArguments stores: 0 when all of
// text went out, 1 otherwise. errno is passed on straight after writeAll, before another call can
// change it.
int answer(std::string_view text) {
    if (writeAll(STDOUT_FILENO, text.data(), text.size())) return 0;
    complainOfErrno("cannot write to standard output: ", errno);
    return 1;
}

}  // namespace

Arguments readArguments(int argc, char** argv) {
    // With no arguments the loop below does nothing and these defaults are returned: run is true
    // and both options are off.
    Arguments arguments;
    for (int a = 1; a < argc; ++a) {
        const std::string_view argument = argv[a];
        if (argument == "--no-trace" || argument == "-q") {
            arguments.options.noTrace = true;
        } else if (argument == "--cheapest") {
            arguments.options.cheapest = true;
        } else {
            // From here the argument ends the reading, whichever branch takes it. For example, "-q
            // --help --bogus" sets noTrace, prints the usage and returns status 0 without looking
            // at --bogus, while "--bogus --help" gives status 2 and no usage.
            arguments.run = false;
            if (argument == "--help") {
                arguments.status = answer(usage);
            } else if (argument == "--version") {
                arguments.status = answer("hozzarendeles " HOZZA_VERSION "\n");
            } else {
                Line message;
                add(message, "unknown argument \"");
                add(message, argument);
                add(message, "\" (the problem is read from standard input; see hozzarendeles --help)");
                complain(message);
                arguments.status = 2;
            }
            return arguments;
        }
    }
    return arguments;
}
