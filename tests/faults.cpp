// The standard streams in unusual states: a result that cannot be written is
// a failure; a trace that cannot be written costs only the trace, whether the
// device is full, the descriptor closed or the reader of a pipe gone; an input
// that cannot be read is refused.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner.hpp"

namespace {

const std::string worked = "2 2\n2 1 5 2 3\n1 1 4\n";
const std::string workedResult = "7\n2 1 \n";

// An 8 x 8 problem with costs 1..7 (one of them negated, or none for the
// last column), ties enough for its trace to run to hundreds of kilobytes.
enum Variant { Plain, Negative, NoLastColumn };

std::string problem8(Variant variant) {
    std::string text = "8 8\n";
    for (int r = 1; r <= 8; ++r) {
        text += variant == NoLastColumn ? "7" : "8";
        for (int c = 1; c <= (variant == NoLastColumn ? 7 : 8); ++c) {
            const int cost = (r * 37 + c * 11 + r * c * 5) % 7 + 1;
            text += " " + std::to_string(c) + " " +
                    std::to_string(variant == Negative && r == 8 && c == 1 ? -cost : cost);
        }
        text += "\n";
    }
    return text;
}

struct StreamCase {
    const char* name;
    Streams streams;
    std::string input;
    int status;
    std::string out;
    std::string errEnd;  // how standard error ends
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

Streams withLimit(Streams streams, long bytes) {
    streams.fileSizeLimit = bytes;
    return streams;
}

const std::string cannotWrite = "hozzarendeles: cannot write the result to standard output: ";
const std::string cannotRead =
    "Feloz\nhozzarendeles: line 1: expected the number of rows (-2147483648 to 20), ";

const StreamCase streamCases[] = {
    // The result cannot be written: status 1, and the trace says why.
    {"ResultToFullDevice", {Stream::Captured, Stream::DevFull, Stream::Captured}, worked, 1, "",
     "i:0\nkoltsegLehetoseg:0\n" + cannotWrite + "No space left on device\n"},
    {"ResultToClosedOutput", {Stream::Captured, Stream::Closed, Stream::Captured}, worked, 1, "",
     cannotWrite + "Bad file descriptor\n"},
    // The second line of the result does not fit under a file size limit of 2 bytes.
    {"ResultCutShort", withLimit({Stream::Captured, Stream::Captured, Stream::DevNull}, 2), worked,
     1, "7\n", ""},
    // The trace cannot be written: the result is intact.
    {"TraceToClosedError", {Stream::Captured, Stream::Captured, Stream::Closed}, worked, 0,
     workedResult, ""},
    {"TraceToFullDevice", {Stream::Captured, Stream::Captured, Stream::DevFull}, worked, 0,
     workedResult, ""},
    {"TraceToDevNull", {Stream::Captured, Stream::Captured, Stream::DevNull}, worked, 0,
     workedResult, ""},
    // A file that stops growing inside the table echo: the rest of the echo
    // is dropped with the rest of the trace.
    {"TraceCutInsideTheEcho", withLimit({}, 10), worked, 0, workedResult, "Feloz\n0\t0\t"},
    // The input cannot be read: refused.
    {"InputClosed", {Stream::Closed, Stream::Captured, Stream::Captured}, "", 1, "",
     cannotRead + "found an error reading standard input (Bad file descriptor)\n"},
    {"InputADirectory", {Stream::Directory, Stream::Captured, Stream::Captured}, "", 1, "",
     cannotRead + "found an error reading standard input (Is a directory)\n"},
    {"InputEmpty", {Stream::DevNull, Stream::Captured, Stream::Captured}, "", 1, "",
     cannotRead + "found the end of the input\n"},
};

class StreamState : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamState, EndsAsItShould) {
    const StreamCase& c = GetParam();
    const Outcome run = runProgram(c.input, c.streams);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    ASSERT_GE(run.err.size(), c.errEnd.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - c.errEnd.size()), c.errEnd);
}

INSTANTIATE_TEST_SUITE_P(Faults, StreamState, testing::ValuesIn(streamCases),
                         [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// A trace that cannot be written any further partway through (standard error
// a file that may grow no more) is dropped there: the search goes on without
// it, now skipping what cannot improve, and the result is the traced run's.
TEST(Faults, TraceDroppedMidwayLeavesTheTracedResult) {
    for (Variant variant : {Plain, Negative, NoLastColumn}) {
        SCOPED_TRACE(variant == Plain ? "costs 1..7" : variant == Negative ? "a negative cost" : "no assignment");
        const std::string problem = problem8(variant);
        const Outcome full = runProgram(problem);
        ASSERT_EQ(full.status, 0);
        ASSERT_GT(full.err.size(), 100000u) << "the trace should be long";
        Streams streams;
        streams.fileSizeLimit = 5000;
        const Outcome cut = runProgram(problem, streams);
        EXPECT_EQ(cut.status, 0);
        EXPECT_EQ(cut.out, full.out);
        EXPECT_EQ(cut.err, full.err.substr(0, 5000));
    }
    // Dropped a few lines into a 20 x 20 search, the trace leaves a search
    // that makes the table of lib/need.hpp at once, as the stats build says,
    // so that whatever the costs it ends within the table's time: a reader
    // that left waits for no bounds first.
    std::string wide = "20 20\n";
    for (int r = 1; r <= 20; ++r) {
        wide += "20";
        for (int c = 1; c <= 20; ++c) wide += " " + std::to_string(c) + " " + std::to_string(1 + (r * 7 + c * 13) % 50);
        wide += "\n";
    }
    const Outcome quiet = runTool(HOZZA_PROGRAM, {"--no-trace"}, wide);
    Streams streams;
    streams.fileSizeLimit = 3000;
    const Outcome stats = runTool(HOZZA_STATS, {}, wide, streams);
    EXPECT_EQ(stats.status, 0);
    ASSERT_EQ(stats.out.substr(0, quiet.out.size()), quiet.out);
    EXPECT_NE(stats.out.find(" table 1 ", quiet.out.size()), std::string::npos) << stats.out;
}

// ---------------------------------------------------------------------------
// Real pipes.

// Starts the program with standard input from in, and standard output and
// error from outFd and errFd; SIGPIPE as given (default or ignored).
pid_t start(int in, int outFd, int errFd, bool ignorePipeSignal) {
    Child child{HOZZA_PROGRAM, {}, {in, outFd, errFd}};
    child.ignorePipeSignal = ignorePipeSignal;
    return spawn(child);
}

// The input through a pipe of its own, written whole at once (it is small).
struct InputPipe : Pipe {
    explicit InputPipe(const std::string& text) {
        if (::write(write, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("cannot write the input");
        closeWrite();
    }
};

// hozzarendeles < problem 2>&1 >result | head -c 200: the reader of the trace
// goes away after a few lines, while the trace is far from done.
TEST(Pipes, TraceReaderThatGoesAwayCostsOnlyTheTrace) {
    const std::string problem = problem8(Plain);
    const Outcome full = runProgram(problem);
    ASSERT_GT(full.err.size(), 200000u) << "the trace should be longer than a pipe holds";
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE default");
        InputPipe in(problem);
        Pipe out, err;
        const pid_t pid = start(in.read, out.write, err.write, ignored);
        in.closeRead();
        out.closeWrite();
        err.closeWrite();
        EXPECT_EQ(readAll(err.read, 200), full.err.substr(0, 200));
        err.closeRead();
        EXPECT_EQ(readAll(out.read), full.out);
        EXPECT_EQ(waitForExit(pid), 0);
    }
}

// hozzarendeles < problem 2>trace | (a reader that is already gone): a filter
// ends by SIGPIPE; started with SIGPIPE ignored, it says so and ends with 1.
TEST(Pipes, ResultReaderThatGoesAwayEndsTheRun) {
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE default");
        InputPipe in(worked);
        Pipe out, err;
        out.closeRead();
        const pid_t pid = start(in.read, out.write, err.write, ignored);
        in.closeRead();
        out.closeWrite();
        err.closeWrite();
        const std::string trace = readAll(err.read);
        const std::string expected = cannotWrite + "Broken pipe\n";
        if (ignored) {
            EXPECT_EQ(waitForExit(pid), 1);
            ASSERT_GE(trace.size(), expected.size());
            EXPECT_EQ(trace.substr(trace.size() - expected.size()), expected);
        } else {
            EXPECT_EQ(waitForExit(pid), 128 + SIGPIPE);
            EXPECT_EQ(trace, readFile(std::string(HOZZA_CASES) + "/worked.err"));
        }
    }
}

// Waits until the process pid sleeps in poll(2) and ready() holds.
void waitUntilPolling(pid_t pid, const std::function<bool()>& ready) {
    const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
    waitUntil("the program to wait in poll", [&] { return readFile(wchan).find("poll") != std::string::npos && ready(); });
}

// Standard input and error as pipes that another program left non-blocking:
// the program waits for them instead of losing input or trace.
TEST(Pipes, NonBlockingPipesLoseNothing) {
    std::string problem = "6 6\n";
    for (int r = 1; r <= 6; ++r) problem += "6 1 1 2 1 3 1 4 1 5 1 6 1\n";
    const Outcome expected = runProgram(problem);
    ASSERT_GT(expected.err.size(), 200000u);  // several times a pipe's buffer

    Pipe in, err;
    fcntl(in.read, F_SETFL, O_NONBLOCK);
    fcntl(err.write, F_SETFL, O_NONBLOCK);
    const pid_t pid = start(in.read, devNullFd, err.write, false);
    in.closeRead();
    err.closeWrite();

    // Input arrives only once the program waits for it, and the trace is read
    // only once the program waits for room in its pipe: events the kernel
    // shows (the program sleeps in poll), not times.
    waitUntilPolling(pid, [] { return true; });
    ASSERT_EQ(write(in.write, problem.data(), problem.size()), static_cast<ssize_t>(problem.size()));
    in.closeWrite();
    waitUntilPolling(pid, [&] {
        // Full: no room for another line, which is written whole (at most
        // 512 bytes) or not at all.
        return pendingIn(err.read) + 512 >= fcntl(err.read, F_GETPIPE_SZ);
    });
    EXPECT_EQ(readAll(err.read), expected.err);
    EXPECT_EQ(waitForExit(pid), 0);
}

}  // namespace
