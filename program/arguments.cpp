// The command line (arguments.hpp).
#include "arguments.hpp"

#include <cerrno>
#include <string_view>

#include <unistd.h>

#include "lines.hpp"

#ifndef HOZZA_VERSION
#define HOZZA_VERSION "(unversioned build)"
#endif

namespace {

const char* const usage =
    "usage: hozzarendeles [--no-trace] [--cheapest] [--batch] [--json] [FILE]\n"
    "\n"
    "Solves a minimum-cost assignment problem by bounded backtracking.  The\n"
    "problem is read from FILE, or from standard input when FILE is - or not\n"
    "given: N and M (at most 20 rows and 20 columns), then for each row its pair\n"
    "count and that many \"column cost\" pairs; cost 0 means not allowed.\n"
    "Standard output: the lowest total the search finds, and the row chosen for\n"
    "each column; -1 when there is none below 100000 (none at all, or none\n"
    "cheaper: --json tells which).  Standard error: a trace of the whole search.\n"
    "Without a trace (standard error on /dev/null, or --no-trace) the same\n"
    "result comes within milliseconds.\n"
    "\n"
    "  -q, --no-trace  write no trace, wherever standard error goes\n"
    "  --cheapest      answer the lowest total of any assignment (first in the\n"
    "                  search's order among equals), which the search can miss\n"
    "                  when a cost is negative; the trace is the search's still\n"
    "  --batch         solve problems one after another up to the end of the\n"
    "                  input, with no trace: each result, then an empty line;\n"
    "                  a refused problem is said with its number, and the batch\n"
    "                  goes on\n"
    "  --json          write each result as one line of JSON:\n"
    "                    {\"total\": 7, \"rows\": [2, 1], \"status\": \"found\"}\n"
    "                  status \"none\" (no assignment exists) or \"ceiling\" (none\n"
    "                  below 100000) where the plain result is -1\n"
    "  --help          this text\n"
    "  --version       the program's name and version\n"
    "\n"
    "Exit status: 0 the result was written; 1 the input was refused (in a\n"
    "batch: any problem), the file could not be read, or the result could not\n"
    "be written; 2 a bad argument.  A reader of the result that goes away ends\n"
    "the program by SIGPIPE.  See hozzarendeles(1).\n";

int answer(std::string_view text) {
    if (writeAll(STDOUT_FILENO, text.data(), text.size())) return 0;
    complainOfErrno("cannot write to standard output: ", errno);
    return 1;
}

}  // namespace

Arguments readArguments(int argc, char** argv) {
    Arguments arguments;
    for (int a = 1; a < argc; ++a) {
        const std::string_view argument = argv[a];
        if (argument == "--no-trace" || argument == "-q") {
            arguments.options.noTrace = true;
        } else if (argument == "--cheapest") {
            arguments.options.cheapest = true;
        } else if (argument == "--batch") {
            arguments.options.batch = true;
        } else if (argument == "--json") {
            arguments.options.json = true;
        } else if ((argument == "-" || argument.empty() || argument[0] != '-') && arguments.file == nullptr) {
            arguments.file = argv[a];
        } else {
            arguments.run = false;
            if (argument == "--help") {
                arguments.status = answer(usage);
            } else if (argument == "--version") {
                arguments.status = answer("hozzarendeles " HOZZA_VERSION "\n");
            } else {
                Line message;
                if (argument == "-" || argument.empty() || argument[0] != '-') {
                    add(message, "a second file \"");
                    add(message, argument);
                    add(message, "\" (one problem file is read, or standard input; see hozzarendeles --help)");
                } else {
                    add(message, "unknown option \"");
                    add(message, argument);
                    add(message, "\" (see hozzarendeles --help)");
                }
                complain(message);
                arguments.status = 2;
            }
            return arguments;
        }
    }
    return arguments;
}
