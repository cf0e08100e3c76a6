// The trace on standard error (trace.hpp).
#include "trace.hpp"

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

#include "lib/trace_format.hpp"
#include "lines.hpp"

namespace {

// Whether the trace is written: the program's only mutable state outside
// main, beside the disposition of SIGPIPE to give back.
bool on = true;
// Filled by holdBrokenPipes and put back by releaseBrokenPipes, so the hold has to come first.
struct sigaction startingPipeAction {};

void traceWrite(const Line& line) {
    // The first failed write clears the flag, and nothing here sets it again, so a broken trace is
    // not retried.
    if (on && !writeLine(STDERR_FILENO, line)) on = false;
}

}  // namespace

bool traceIsOn() { return on; }
void traceOff() { on = false; }

void trace(std::string_view label, std::int64_t value) {
    if (!on) return;
    Line line;
    add(line, label);
    add(line, value);
    add(line, "\n");
    traceWrite(line);
}

void trace(std::string_view word) {
    if (!on) return;
    Line line;
    add(line, word);
    add(line, "\n");
    traceWrite(line);
}

void echoTable(const problem::CostTable& tabla, int N, int M) {
    // The flag is tested before each row, so a failed write ends the echo early. With N = 2 and M
    // = 3 this gives three lines of four values.
    for (int r = 0; r <= N && on; ++r) {
        Line line;
        for (int c = 0; c <= M; ++c) {
            add(line, tabla[r][c]);
            add(line, traceformat::EchoAfter);
        }
        add(line, "\n");
        traceWrite(line);
    }
    trace("");
}

bool standardErrorIsDevNull() {
    struct stat own, null;
    // If either call fails, as fstat does on a closed descriptor, the answer is false.
    return fstat(STDERR_FILENO, &own) == 0 && stat("/dev/null", &null) == 0 && own.st_dev == null.st_dev &&
           own.st_ino == null.st_ino;
}

void holdBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // One call both ignores the signal and saves the old disposition; a second hold before the
    // release would save SIG_IGN over it.
    sigaction(SIGPIPE, &ignore, &startingPipeAction);
}

void releaseBrokenPipes() {
    sigaction(SIGPIPE, &startingPipeAction, nullptr);
}
