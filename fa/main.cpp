// hozzarendeles-fa ("fa" is tree): reads a trace of hozzarendeles, the
// standard error of a run with its banner and table echo, checks it against
// the search by replaying it, and shows it: as a profile of the search (the
// default), as a Graphviz graph of the search tree (--dot), or as a page that
// plays the search step by step (--html); or compares a student's trace
// with the search's and says where and why they first differ (--compare).
//
// Whatever is shown is written only once the trace has been read to its end
// and accepted: a text that is not a trace leaves nothing on standard output.
// The options and --help are options.cpp's; this is the work.

#include <algorithm>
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
#include "options.hpp"
#include "page.hpp"
#include "profile.hpp"
#include "replay.hpp"
#include "solve.hpp"
#include "tour.hpp"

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
    // No more than one byte past the most a tour may hold is read: a file
    // that long is refused whatever its size.
    std::string text;
    char buffer[4096];
    for (std::size_t got; text.size() <= tourMostBytes &&
                          (got = std::fread(buffer, 1, std::min(sizeof buffer, tourMostBytes + 1 - text.size()), in)) > 0;)
        text.append(buffer, got);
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

// The most of a student's result that is read: the search's result is a
// total and at most 20 rows, far shorter, so what follows cannot make a
// longer one the same, and is not held.
constexpr std::size_t resultMostBytes = 4096;

// The first resultMostBytes of in, and whether it holds more.
std::string readResult(std::FILE* in, const std::string& name, bool& more) {
    std::string text(resultMostBytes + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), in));
    if (std::ferror(in) != 0) unreadable(name, errno);
    more = text.size() > resultMostBytes;
    if (more) text.resize(resultMostBytes);
    return text;
}

// --compare: the student's trace against the search's, which standard input
// gives, or the problem, which the program then solves.  Says the first
// difference and what matched; with --result, the results too.
int compare(const Options& options) {
    std::FILE* student = std::fopen(options.compare.c_str(), "rb");
    if (student == nullptr) unreadable("--compare " + options.compare, errno);
    std::string studentResult;
    bool resultGoesOn = false;
    if (!options.result.empty()) {
        std::FILE* in = std::fopen(options.result.c_str(), "rb");
        if (in == nullptr) unreadable("--result " + options.result, errno);
        studentResult = readResult(in, "--result " + options.result, resultGoesOn);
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
            Solving run = startSolving(stdin);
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
            std::string difference = resultDifference(c, studentResult);
            if (resultGoesOn)
                difference += " (your program writes more than " + std::to_string(resultMostBytes) +
                              " bytes on standard output: only the first are quoted)";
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

// Gives each of standard input, output and error that is closed a stand-in
// that fails as the closed one does (a read of standard input, a write to
// the others: EBADF), so that no file opened here takes its number: with
// standard input closed, the trace's file would be descriptor 0, and be
// closed once made standard input.
void holdStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);  // the lowest free number: fd
}

int main(int argc, char** argv) {
    holdStandardDescriptors();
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
