// hozzarendeles-fa ("fa" is tree): reads a trace of hozzarendeles, the
// standard error of a run with its banner and table echo, checks it against
// the search by replaying it, and shows it: as a profile of the search (the
// default), as a Graphviz graph of the search tree (--dot), or as a page that
// plays the search step by step (--html); or compares a student's trace
// with the search's and says where and why they first differ (--compare).
//
// Whatever is shown is written only once the trace has been read to its end
// and accepted: a text that is not a trace leaves nothing on standard output.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "compare.hpp"
#include "dot.hpp"
#include "page.hpp"
#include "profile.hpp"
#include "replay.hpp"
#include "solve.hpp"
#include "tour.hpp"

#ifndef HOZZA_VERSION
#define HOZZA_VERSION "(unversioned build)"
#endif

namespace {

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
    "                 is refused\n"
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

[[noreturn]] void fail(const std::string& message, int status) {
    std::fprintf(stderr, "hozzarendeles-fa: %s\n", message.c_str());
    std::exit(status);
}

[[noreturn]] void badOption(const std::string& message) { fail(message + " (see --help)", 2); }

// A count of at least 1 for option name, from text.
long long count(const std::string& name, const char* text) {
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || end == text || n < 1)
        badOption(name + " needs a number of at least 1, not \"" + text + "\"");
    return n;
}

struct Options {
    enum { Profile, Dot, Html, PageData } show = Profile;
    bool rejected = false;
    long long maxNodes = 120;
    long long maxLines = 1000000;
    bool maxNodesGiven = false, maxLinesGiven = false;
    std::string tour;  // the tour's file, or none
    std::string trace;  // the trace's file; none or "-": standard input
    bool bounds = true;
    std::string compare;  // the student's trace, or none
    std::string result;   // the student's result, or none
};

// Reads the options; answers --help and --version itself.
Options parse(int argc, char** argv) {
    Options o;
    bool dot = false, html = false, pageData = false, traceGiven = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        auto value = [&]() -> const char* {
            if (equals != std::string::npos) return argv[a] + equals + 1;
            if (a + 1 >= argc) badOption(name + " needs a value");
            return argv[++a];
        };
        if (arg == "--help" || arg == "--version") {
            std::fputs(arg == "--help" ? usage : "hozzarendeles-fa " HOZZA_VERSION "\n", stdout);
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
            o.maxNodesGiven = true;
        } else if (name == "--max-lines") {
            o.maxLines = count(name, value());
            o.maxLinesGiven = true;
        } else if (arg == "--no-bounds") {
            o.bounds = false;
        } else if (name == "--tour") {
            o.tour = value();
            if (o.tour.empty()) badOption("--tour needs a file name");
        } else if (name == "--compare" || name == "--result") {
            std::string& file = name == "--compare" ? o.compare : o.result;
            file = value();
            if (file.empty()) badOption(name + " needs a file name");
        } else if ((arg == "-" || arg.empty() || arg[0] != '-') && !traceGiven) {
            o.trace = arg;
            traceGiven = true;
        } else if (arg == "-" || arg.empty() || arg[0] != '-') {
            badOption("a second trace file \"" + arg + "\": one trace is read, from a file or standard input");
        } else {
            badOption("unknown option \"" + arg + "\"");
        }
    }
    if (dot + html + pageData > 1)
        badOption(dot && html ? "--dot and --html cannot go together"
                              : std::string(dot ? "--dot" : "--html") + " and --page-data cannot go together");
    if ((o.rejected || o.maxNodesGiven) && !dot)
        badOption(std::string(o.rejected ? "--rejected" : "--max-nodes") + " goes with --dot only");
    if (html && !PageSink::canWritePages())
        badOption("--html: this build holds no page (it is the one that runs inside a page); --page-data writes its data");
    if (o.maxLinesGiven && !html && !pageData) badOption("--max-lines goes with --html or --page-data only");
    if (!o.tour.empty() && !html && !pageData) badOption("--tour goes with --html or --page-data only");
    if (!o.bounds && !html && !pageData) badOption("--no-bounds goes with --html or --page-data only");
    if (!o.result.empty() && o.compare.empty()) badOption("--result goes with --compare only");
    if (!o.compare.empty() && (dot || html || pageData || o.rejected || o.maxNodesGiven || o.maxLinesGiven ||
                               !o.tour.empty() || !o.bounds))
        badOption("--compare goes with --result only");
    o.show = dot ? Options::Dot : html ? Options::Html : pageData ? Options::PageData : Options::Profile;
    return o;
}

}  // namespace

// Ctrl-C in a terminal interrupts the whole pipeline: the program that
// writes the trace ends, and so would this one, with nothing written.
// Instead, reading stops and what was read is shown as a cut trace; SIGTERM
// (kill, timeout) is taken the same way.  Closing standard input makes a read
// under way or about to start fail, so that the lines already taken in are
// still replayed and no read waits for ever.  The signal may come twice or
// more, as timeout sends it to the child and then to its whole process
// group: the first is the one that counts, until the output begins
// (stopPolitely), after which either signal ends the companion at once.
const int politeSignals[] = {SIGINT, SIGTERM};

extern "C" void onStop(int signal) {
    if (interrupted != 0) return;
    interrupted = signal;
    close(STDIN_FILENO);
}

void catchPoliteStops() {
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    for (int signal : politeSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = 0;  // no SA_RESTART: a read under way returns
    for (int signal : politeSignals) sigaction(signal, &action, nullptr);
}

// Returns the polite signal that stopped the reading (0: none), and from
// here on lets a polite signal stop the companion as it stops any program,
// as what it shows begins to go out and cannot be taken back; once stopped,
// the same request coming again (timeout's second) is ignored.  The signals
// are held while this is decided, and one held then counts as before.
int beginOutput() {
    sigset_t polite, before, held;
    sigemptyset(&polite);
    for (int signal : politeSignals) sigaddset(&polite, signal);
    sigprocmask(SIG_BLOCK, &polite, &before);
    int stoppedBy = interrupted;
    sigpending(&held);
    for (int signal : politeSignals)
        if (stoppedBy == 0 && sigismember(&held, signal) == 1) stoppedBy = signal;
    for (int signal : politeSignals) std::signal(signal, stoppedBy != 0 ? SIG_IGN : SIG_DFL);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return stoppedBy;
}

const char* stopName(int signal) { return signal == SIGINT ? "interrupted (SIGINT)" : "terminated (SIGTERM)"; }

// The stops of the tour in file, and its title, read before the trace, so
// that a tour that cannot be read is said at once.
std::vector<Stop> readTourFile(const std::string& file, std::string& title) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) fail("--tour " + file + ": cannot read it: " + std::strerror(errno), 1);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, got);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) fail("--tour " + file + ": cannot read it: " + std::strerror(errno), 1);
    try {
        return readTour(text, file, &title);
    } catch (const TourRefusal& refusal) {
        fail(refusal.message, 1);
    }
}

[[noreturn]] void unreadable(const std::string& file, int error) {
    fail(file + ": cannot read it: " + std::strerror(error), 2);
}

std::string readWhole(std::FILE* in, const std::string& name) {
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, got);
    if (std::ferror(in) != 0) unreadable(name, errno);
    return text;
}

// --compare: the student's trace against the search's, which standard input
// gives, or the problem, which the program then solves.  Says the first
// difference and what matched; with --result, the results too.
int compare(const Options& options) {
    std::FILE* student = std::fopen(options.compare.c_str(), "rb");
    if (student == nullptr) unreadable("--compare " + options.compare, errno);
    std::string studentResult;
    if (!options.result.empty()) {
        std::FILE* in = std::fopen(options.result.c_str(), "rb");
        if (in == nullptr) unreadable("--result " + options.result, errno);
        studentResult = readWhole(in, "--result " + options.result);
        std::fclose(in);
    }
    const bool wantResult = !options.result.empty();
    // A trace starts with its banner; anything else is taken for a problem.
    const int first = std::getchar();
    if (first == EOF && std::ferror(stdin) != 0) unreadable("standard input", errno);
    if (first == EOF) fail("standard input is empty: expected the search's trace, or the problem", 2);
    std::ungetc(first, stdin);
    Reader in;
    Comparison c;
    try {
        if (first == traceformat::Banner[0]) {
            c = compareTraces(in, student, wantResult);
        } else {
            Solving run = startSolving(readWhole(stdin, "standard input"));
            in.file = run.trace;
            try {
                c = compareTraces(in, student, false);
            } catch (const Refusal&) {
                try {
                    finishSolving(run);
                } catch (const SolveFailure&) {
                }
                throw;
            }
            const std::string result = finishSolving(run);
            if (!c.resultKnown) {
                c.result = result;
                c.resultWhy = "that is the program's own result";
                c.resultKnown = true;
            }
        }
    } catch (const Refusal& refusal) {
        fail("standard input: " + refusal.message, 2);
    } catch (const StudentUnreadable& error) {
        fail("--compare " + options.compare + ": cannot read it: " + error.message, 2);
    } catch (const SolveFailure& failure) {
        fail(failure.message, 2);
    }
    std::fclose(student);
    std::string report;
    auto lines = [](long n) { return n == 1 ? std::string("1 line is") : std::to_string(n) + " lines are"; };
    if (c.same) {
        report = "the traces are the same: all " + std::to_string(c.matched) + " lines\n";
    } else {
        report = c.difference + "\n" +
                 (c.matched == 0 ? std::string("no line is the same before it") : lines(c.matched) + " the same before it") +
                 "\n";
    }
    bool same = c.same;
    if (wantResult) {
        if (!c.resultKnown) {
            report += "result: cannot be told, as the search's trace is not whole after the difference\n";
        } else {
            const std::string difference = resultDifference(c, studentResult);
            report += difference.empty() ? "result: the same\n" : "result: " + difference + "\n";
            same = same && difference.empty();
        }
    }
    if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() || std::fflush(stdout) != 0)
        fail(std::string("cannot write standard output: ") + std::strerror(errno), 2);
    return same ? 0 : 1;
}

// Makes the trace's file, where one is named, standard input; where it
// cannot be read, ends with failStatus.
void openTrace(const std::string& file, int failStatus) {
    if (file.empty() || file == "-") return;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    int error = fd < 0 ? errno : fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    if (error == 0 && dup2(fd, STDIN_FILENO) < 0) error = errno;
    if (fd >= 0) close(fd);
    if (error != 0) fail(file + ": cannot read it: " + std::strerror(error), failStatus);
}

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    // --compare's unreadable files are its status 2.
    openTrace(options.trace, options.compare.empty() ? 1 : 2);
    if (!options.compare.empty()) return compare(options);
    std::string tourTitle;
    const std::vector<Stop> tour = options.tour.empty() ? std::vector<Stop>{} : readTourFile(options.tour, tourTitle);
    catchPoliteStops();
    ProfileSink profile;
    DotSink dot(options.rejected, options.maxNodes);
    PageSink page(options.maxLines, options.bounds);
    Sink* sink = options.show == Options::Dot    ? static_cast<Sink*>(&dot)
                 : options.show == Options::Profile ? static_cast<Sink*>(&profile)
                                                    : static_cast<Sink*>(&page);
    Reader in;
    // A page holds so many lines and reads no more: the program writing the
    // trace then finds no reader, and answers without its trace.
    if (options.show == Options::Html || options.show == Options::PageData) in.lastLine = options.maxLines;
    try {
        replay(in, *sink);
    } catch (const Refusal& refusal) {
        // Stopped before a whole line came: nothing to show, but a stop all
        // the same, not a text that is not a trace.
        if (interrupted != 0 && in.atEnd && in.readError == 0)
            fail(std::string(stopName(interrupted)) + " before the first line of the trace: nothing to show",
                 128 + interrupted);
        fail(refusal.message, 1);
    }
    if (in.stopped) close(STDIN_FILENO);
    profile.lineEnds(in.crlf);
    if (!options.tour.empty()) {
        try {
            checkTour(tour, options.tour, page.held(), page.whole());
        } catch (const TourRefusal& refusal) {
            fail(refusal.message, 1);
        }
        page.setTour(tour, tourTitle);
    }

    const std::string text = options.show == Options::Dot        ? dot.text()
                             : options.show == Options::Html     ? page.text()
                             : options.show == Options::PageData ? page.data()
                                                                 : profile.text();
    const int stoppedBy = beginOutput();
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        fail(std::string("cannot write standard output: ") + std::strerror(errno), 1);
    if (stoppedBy != 0) {
        std::fprintf(stderr, "hozzarendeles-fa: %s: shown as far as line %ld, as a cut trace\n", stopName(stoppedBy),
                     in.number);
        return 128 + stoppedBy;  // as a shell reports a program ended by the signal
    }
    return 0;
}
