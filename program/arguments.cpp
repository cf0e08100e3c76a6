// The command line (arguments.hpp).
#include "arguments.hpp"

#include <cerrno>
#include <string>
#include <string_view>

#include <unistd.h>

#include "lib/problem.hpp"
#include "lib/result_json.hpp"
#include "lines.hpp"

#ifndef HOZZA_VERSION
// Must be a quoted string literal, here or when the build defines it: the --version answer joins
// it to the literals on either side at compile time, which a number or a variable would not allow.
#define HOZZA_VERSION "(unversioned build)"
#endif

namespace {

// The usage, with the limits and a result as JSON from where they are
// defined, made when it is asked for.
std::string usage() {
    using std::to_string;
    // The sample result shown under --json: total 7 over two columns, column 1 given row 2 and
    // column 2 given row 1. Index 0 stays zero, as columns count from 1.
    problem::Assignment rows{};
    rows[1] = 2;
    rows[2] = 1;
    const std::string ceiling = to_string(problem::Ceiling);
    // Neighbouring literals join before any + applies, so each + needs a std::string on one side;
    // a + between two bare literals would not compile.
    return "usage: hozzarendeles [--no-trace] [--cheapest] [--json] [--] [FILE]\n"
           "       hozzarendeles --batch [--cheapest] [--json] [--] [FILE...]\n"
           "\n"
           "Solves a minimum-cost assignment problem by bounded backtracking.  The\n"
           "problem is read from FILE, or from standard input when FILE is - or not\n"
           "given: N and M (at most " + to_string(problem::Rows) + " rows and " + to_string(problem::Columns) +
           " columns), then for each row its pair\n"
           "count and that many \"column cost\" pairs; cost 0 means not allowed.\n"
           "Standard output: the lowest total the search finds, and the row chosen for\n"
           "each column; -1 when there is none below " + ceiling + " (none at all, or none\n"
           "cheaper: --json tells which).  Standard error: a trace of the whole search.\n"
           "Without a trace (standard error on /dev/null, or --no-trace) the same\n"
           "result comes within milliseconds.\n"
           "\n"
           "  -q, --no-trace  write no trace, wherever standard error goes\n"
           "  --cheapest      answer the lowest total of any assignment (first in the\n"
           "                  search's order among equals), which the search can miss\n"
           "                  when a cost is negative; the trace is the search's still\n"
           "  --batch         solve problems one after another up to the end of the\n"
           "                  input, of each FILE in turn, with no trace: each result,\n"
           "                  then an empty line; a refused problem is said with its\n"
           "                  FILE, number and line, and the batch goes on (after text\n"
           "                  it stops reading that FILE, and says so)\n"
           "  --json          write each result as one line of JSON:\n"
           "                    " + resultjson::text(resultjson::Status::Found, 7, rows, 2) + "\n"
           "                  status \"none\" (no assignment exists) or \"ceiling\" (none\n"
           "                  below " + ceiling + ") where the plain result is -1; a refused\n"
           "                  problem is {\"status\": \"refused\", ...}; in a batch each\n"
           "                  record has its \"problem\" number (and \"file\", of several),\n"
           "                  and a FILE not read to its end ends with status \"stopped\"\n"
           "  --              every argument after it is a FILE\n"
           "  -h, --help      this text\n"
           "  -V, --version   the program's name and version\n"
           "\n"
           "Exit status: 0 the result was written; 1 the input was refused (in a\n"
           "batch: any problem, or any FILE not read to its end), a file could not be\n"
           "read, or the result could not be written; 2 a bad argument.  A reader of\n"
           "the result that goes away ends the program by SIGPIPE.  See\n"
           "hozzarendeles(1).\n";
}

// Writes text (the usage, the version) on standard output: the exit status.
int writeOut(std::string_view text) {
    if (writeAll(STDOUT_FILENO, text.data(), text.size())) return 0;
    // errno still holds writeAll's failure here; a library call put between the two could
    // overwrite it.
    complainOfErrno("cannot write to standard output: ", errno);
    return 1;
}

}  // namespace

// Takes one pass from left to right, recording options and files, and returns from inside the loop
// at the first argument that ends the run. What needs the whole command line, the number of files,
// is judged after the loop.
Arguments readArguments(int argc, char** argv) {
    Arguments arguments;
    bool optionsEnded = false;
    for (int a = 1; a < argc; ++a) {
        const std::string_view argument = argv[a];
        // The order of the tests matters: optionsEnded comes first, so after "--" even a second
        // "--" is a file, and empty() guards argument[0], which an empty view does not have. An
        // empty argument thus counts as a file name.
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            // Keeps the pointer from argv, not a copy: those strings last as long as the program,
            // and their terminating null is there for calls that need a C string.
            arguments.files.push_back(argv[a]);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--no-trace" || argument == "-q") {
            arguments.options.noTrace = true;
        } else if (argument == "--cheapest") {
            arguments.options.cheapest = true;
        } else if (argument == "--batch") {
            arguments.options.batch = true;
        } else if (argument == "--json") {
            arguments.options.json = true;
        } else {
            // The first such argument wins: "--help --bogus" prints the usage and gives 0,
            // "--bogus --help" gives 2. Short options are not grouped, so "-qh" lands here and is
            // refused.
            arguments.run = false;
            if (argument == "--help" || argument == "-h") {
                arguments.status = writeOut(usage());
            } else if (argument == "--version" || argument == "-V") {
                arguments.status = writeOut("hozzarendeles " HOZZA_VERSION "\n");
            } else {
                Line message;
                add(message, "unknown option \"");
                add(message, argument);
                add(message, "\" (see hozzarendeles --help)");
                complain(message);
                arguments.status = 2;
            }
            return arguments;
        }
    }
    // Checked only now because --batch may follow the files: "a b --batch" is accepted. For the
    // same reason "a b --help" prints the usage and never complains of b.
    if (arguments.files.size() > 1 && !arguments.options.batch) {
        Line message;
        add(message, "a second file \"");
        add(message, arguments.files[1]);
        add(message, "\" (one problem file is read, or standard input; see hozzarendeles --help)");
        complain(message);
        arguments.run = false;
        arguments.status = 2;
    }
    // With no file named, file stays nullptr, which stands for standard input; indexing the empty
    // vector would be undefined.
    if (!arguments.files.empty()) arguments.file = arguments.files[0];
    return arguments;
}
