// The companion's command line (see options.hpp).
#include "options.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "page.hpp"

#ifndef HOZZA_VERSION
// Takes effect only where the build defines no version. It must stay a string literal, because
// --version pastes it between two others at compile time.
#define HOZZA_VERSION "(unversioned build)"
#endif

namespace {

// One string made of adjacent literals. Its numbers and exit statuses are written by hand: the
// defaults 120 and 1000000 are those of Options, and the statuses are the ones passed to fail or
// returned by main, so a change there needs the same change here.
const char* const usage =
    "usage: hozzarendeles-fa [--dot [--rejected] [--max-nodes N]] [TRACE]\n"
    "       hozzarendeles-fa --html | --page-data [--max-lines N] [--tour FILE] [--no-bounds]\n"
    "                        [TRACE]\n"
    "       hozzarendeles-fa --compare STUDENT_TRACE [--result STUDENT_RESULT]\n"
    "                        [TRACE-OR-PROBLEM]\n"
    "\n"
    "Reads a trace of hozzarendeles (its standard error: the banner, the table\n"
    "echo and the search) from the file TRACE, or from standard input when TRACE\n"
    "is - or not given, for instance\n"
    "  hozzarendeles < problem 2>&1 >/dev/null | hozzarendeles-fa --dot | dot -Tsvg > tree.svg\n"
    "\n"
    "With no option it writes a profile of the search: for each column the\n"
    "candidate rows tried, those turned down for each reason (no cost, over the\n"
    "bound, row already taken), the steps forward and back; then the complete\n"
    "assignments, how many improved the best, the best total and its rows, and\n"
    "the number of trace lines.  It streams: memory stays the same however long\n"
    "the trace.\n"
    "\n"
    "  --dot          write the search tree as a Graphviz DOT graph instead: a node\n"
    "                 for each step forward (column, row, running cost), a leaf for\n"
    "                 each complete assignment with its total (the reported one\n"
    "                 filled), and a mark where a column found no row and the\n"
    "                 search stepped back\n"
    "  --rejected     with --dot, also draw the candidate rows that were turned\n"
    "                 down: one node for each reason in each scan of a column\n"
    "  --max-nodes N  with --dot, stop adding nodes after N (default 120); the\n"
    "                 picture shows where the tree was cut\n"
    "  --html         write a page that plays the search line by line instead:\n"
    "                 the cost table with the assignment, the running cost, the\n"
    "                 bound, the best so far, the trace and the current branch\n"
    "  --page-data    write only the data that such a page plays, as JSON (what\n"
    "                 the page's own Run makes of the trace of a problem typed in)\n"
    "  --max-lines N  with --html or --page-data, read and hold at most N trace\n"
    "                 lines (default 1000000, which keeps the page under about 5 MB);\n"
    "                 the page says where it stops and gives the program's answer\n"
    "  --tour FILE    with --html or --page-data, a tour for the page to offer: one\n"
    "                 stop a line, a trace line's number and a note, as in\n"
    "                   14 Column 2 finds row 1 taken by column 1.\n"
    "                 and after a stop, if it asks, \"? [rows]\" (the exercise's kind)\n"
    "                 or \"? \" a question, then its choices, \"+ \" the right one, \"- \"\n"
    "                 the others; a stop that names a line the page does not hold\n"
    "                 is refused, as is a tour of more than 1000 stops or 1 MiB\n"
    "  --no-bounds    with --html or --page-data, leave out the bounds compared\n"
    "                 (the same search cut by better bounds and by none), which\n"
    "                 take up to about a second to count\n"
    "  --compare FILE compare the trace in FILE, a student's, with the search's,\n"
    "                 which standard input gives (or the problem, which it then\n"
    "                 solves with hozzarendeles): the first line where they differ,\n"
    "                 what the search does there and why, and how many lines are\n"
    "                 the same before it\n"
    "  --result FILE  with --compare, also compare FILE, the student's standard\n"
    "                 output, with the search's result\n"
    "  --help         this text\n"
    "  --version      the name and version\n"
    "\n"
    "A trace that stops early (a run stopped by hand, or cut anywhere, even inside\n"
    "a line) is shown as far as its last whole line, and says so; so is what was\n"
    "read when the companion is stopped by SIGINT (Ctrl-C) or SIGTERM (kill,\n"
    "timeout), and said to be nothing when that comes before the first line.  CR\n"
    "LF line ends are read.  The trace of a run that refused its input is\n"
    "reported as such.\n"
    "\n"
    "Exit status: 0 shown; 1 the text is not a trace of hozzarendeles (a message\n"
    "names the line), the program refused its input, the tour was refused, the\n"
    "trace's file could not be read, or standard input or output failed;\n"
    "2 a bad option; 130 or 143 stopped by SIGINT or SIGTERM (what was read, if a\n"
    "line was, is shown).  With --compare: 0 the same, 1 different, 2 something\n"
    "could not be read (a file, or standard input that is neither a whole trace\n"
    "nor a problem the program solves) or a bad option.\n";

// Being noreturn, it lets count, parse and the value lambda go on after a refusal without a return
// of their own.
[[noreturn]] void badOption(const std::string& message) { fail(message + " (see --help)", 2); }

// A count of at least 1 for option name, from text.
long long count(const std::string& name, const char* text) {
    char* end = nullptr;
    // strtoll sets errno only when it fails, so an earlier error left there would make a good
    // number look bad.
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    // An empty text leaves end at text, "12x" leaves it at the x, "0" and "-3" fall below 1, and a
    // number too large for long long sets errno: each is refused.
    if (errno != 0 || *end != '\0' || end == text || n < 1)
        badOption(name + " needs a number of at least 1, not \"" + text + "\"");
    return n;
}


}  // namespace

// Ends through std::exit, so standard streams are flushed but destructors of the callers' local
// objects do not run.
[[noreturn]] void fail(const std::string& message, int status) {
    std::fprintf(stderr, "hozzarendeles-fa: %s\n", message.c_str());
    std::exit(status);
}

Options parse(int argc, char** argv) {
    Options o;
    // What was asked for is only noted in the loop and judged after it, so options may come in any
    // order. traceGiven is separate from o.trace because an empty argument also counts as the one
    // trace.
    bool dot = false, html = false, pageData = false, traceGiven = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const std::size_t equals = arg.find('=');
        // Without an equals sign the position is npos and the name is the whole argument. The
        // split is at the first one: "--tour=a=b" gives the name "--tour" and the value "a=b".
        const std::string name = arg.substr(0, equals);
        // Gives the text after the equals sign or else the next argument, whatever it starts with.
        // The second way moves a on, so that the loop does not read the value as an option; hence
        // one call at most for each option.
        auto value = [&]() -> const char* {
            if (equals != std::string::npos) return argv[a] + equals + 1;
            if (a + 1 >= argc) badOption(name + " needs a value");
            return argv[++a];
        };
        // Answered as soon as it is reached: a bad option before it is refused first if the loop
        // can tell, while what follows it is not looked at.
        if (arg == "--help" || arg == "--version") {
            std::fputs(arg == "--help" ? usage : "hozzarendeles-fa " HOZZA_VERSION "\n", stdout);
            // The flush comes before the exit so that a failed write can still change the status.
            if (std::fflush(stdout) != 0) fail(std::string("cannot write standard output: ") + std::strerror(errno), 1);
            std::exit(0);
        } else if (arg == "--dot") {
            dot = true;
        } else if (arg == "--html") {
            html = true;
        } else if (arg == "--page-data") {
            pageData = true;
        } else if (arg == "--rejected") {
            o.rejected = true;
        } else if (name == "--max-nodes") {
            o.maxNodes = count(name, value());
            // Kept beside the number because "--max-nodes 120" equals the default, yet must still
            // be refused without --dot. When the option is repeated, the last number holds.
            o.maxNodesGiven = true;
        } else if (name == "--max-lines") {
            o.maxLines = count(name, value());
            o.maxLinesGiven = true;
        } else if (arg == "--no-bounds") {
            o.bounds = false;
        } else if (name == "--tour") {
            o.tour = value();
            // "--tour=" gives an empty name, which everywhere else means that no tour was asked
            // for.
            if (o.tour.empty()) badOption("--tour needs a file name");
        } else if (name == "--compare" || name == "--result") {
            // The reference picks the field to fill, so both options share one reading and one
            // check.
            std::string& file = name == "--compare" ? o.compare : o.result;
            file = value();
            if (file.empty()) badOption(name + " needs a file name");
        } else if ((arg == "-" || arg.empty() || arg[0] != '-') && !traceGiven) {
            o.trace = arg;
            traceGiven = true;
        } else if (arg == "-" || arg.empty() || arg[0] != '-') {
            badOption("a second trace file \"" + arg + "\": one trace is read, from a file or standard input");
        } else {
            // What gets here starts with a dash and is longer than "-". That includes "--dot=1",
            // as options without a value are compared whole, and a file name with a leading dash,
            // which can be given as "./-name".
            badOption("unknown option \"" + arg + "\"");
        }
    }
    // The bools add up as 0 or 1. With --dot and --page-data the sum is 2 and the message names
    // those two; with all three it names --dot and --html.
    if (dot + html + pageData > 1)
        badOption(dot && html ? "--dot and --html cannot go together"
                              : std::string(dot ? "--dot" : "--html") + " and --page-data cannot go together");
    if ((o.rejected || o.maxNodesGiven) && !dot)
        badOption(std::string(o.rejected ? "--rejected" : "--max-nodes") + " goes with --dot only");
    if (html && !PageSink::canWritePages())
        badOption("--html: this build holds no page (it is the one that runs inside a page); --page-data writes its data");
    if (o.maxLinesGiven && !html && !pageData) badOption("--max-lines goes with --html or --page-data only");
    if (!o.tour.empty() && !html && !pageData) badOption("--tour goes with --html or --page-data only");
    // bounds starts true, so false here can only mean that the option was given.
    if (!o.bounds && !html && !pageData) badOption("--no-bounds goes with --html or --page-data only");
    if (!o.result.empty() && o.compare.empty()) badOption("--result goes with --compare only");
    // Qualifiers without their output option were refused above, so "--compare FILE --rejected"
    // gets the message about --dot, while "--compare FILE --dot" gets this one.
    if (!o.compare.empty() && (dot || html || pageData || o.rejected || o.maxNodesGiven || o.maxLinesGiven ||
                               !o.tour.empty() || !o.bounds))
        badOption("--compare goes with --result only");
    // At most one flag is still set, so the order of the tests does not matter. With --compare it
    // is Profile, which main never reads, as it returns from compare first.
    o.show = dot ? Options::Dot : html ? Options::Html : pageData ? Options::PageData : Options::Profile;
    return o;
}

