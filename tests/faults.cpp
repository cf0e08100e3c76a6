// The standard streams in unusual states: a result that cannot be written is
// a failure; a trace that cannot be written costs only the trace; an input
// that cannot be read is refused.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "runner.hpp"

extern char** environ;

namespace {

const std::string worked = "2 2\n2 1 5 2 3\n1 1 4\n";
const std::string workedResult = "7\n2 1 \n";

TEST(Faults, ResultToFullDeviceFails) {
    Outcome run = runProgram(worked, {Stream::Captured, Stream::DevFull, Stream::Captured});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("i:0\nkoltsegLehetoseg:0\nhozzarendeles: cannot write the result to "
                           "standard output: No space left on device\n"),
              std::string::npos)
        << run.err;
}

TEST(Faults, ResultToClosedOutputFails) {
    Outcome run = runProgram(worked, {Stream::Captured, Stream::Closed, Stream::Captured});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("hozzarendeles: cannot write the result to standard output: Bad file "
                           "descriptor\n"),
              std::string::npos)
        << run.err;
}

// The second result line does not fit under a file size limit of 2 bytes.
TEST(Faults, ResultCutShortFails) {
    Streams streams{Stream::Captured, Stream::Captured, Stream::DevNull};
    streams.fileSizeLimit = 2;
    Outcome run = runProgram(worked, streams);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "7\n");
}

// Standard input and error as pipes that another program left non-blocking:
// the program waits for them instead of losing input or trace.
TEST(Faults, NonBlockingPipesLoseNothing) {
    std::string problem = "6 6\n";
    for (int r = 1; r <= 6; ++r) problem += "6 1 1 2 1 3 1 4 1 5 1 6 1\n";
    const Outcome expected = runProgram(problem);
    ASSERT_GT(expected.err.size(), 200000u);  // several times a pipe's buffer

    int in[2], err[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(err), 0);
    fcntl(in[0], F_SETFL, O_NONBLOCK);
    fcntl(err[1], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    char* const argv[] = {const_cast<char*>(HOZZA_PROGRAM), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, HOZZA_PROGRAM, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(err[1]);

    // Input arrives late, and the trace is read only once the pipe is full.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(write(in[1], problem.data(), problem.size()), static_cast<ssize_t>(problem.size()));
    close(in[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string trace;
    char buffer[65536];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) trace.append(buffer, static_cast<std::size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(trace, expected.err);
}

TEST(Faults, TraceThatCannotBeWrittenLeavesTheResult) {
    for (Stream err : {Stream::Closed, Stream::DevFull, Stream::DevNull}) {
        Outcome run = runProgram(worked, {Stream::Captured, Stream::Captured, err});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, workedResult);
    }
}

// An 8 x 8 problem with costs 1..7 (one of them negated), ties enough for its trace
// to run to hundreds of kilobytes.
std::string problem8(bool negative) {
    std::string text = "8 8\n";
    for (int r = 1; r <= 8; ++r) {
        text += "8";
        for (int c = 1; c <= 8; ++c) {
            const int cost = (r * 37 + c * 11 + r * c * 5) % 7 + 1;
            text += " " + std::to_string(c) + " " + std::to_string(negative && r == 8 && c == 1 ? -cost : cost);
        }
        text += "\n";
    }
    return text;
}

// A trace that cannot be written any further partway through (standard error
// a file that may grow no more) is dropped there: the search goes on without
// it, now skipping what cannot improve, and the result is the traced run's.
TEST(Faults, TraceDroppedMidwayLeavesTheTracedResult) {
    for (bool negative : {false, true}) {
        const std::string problem = problem8(negative);
        const Outcome full = runProgram(problem);
        ASSERT_EQ(full.status, 0);
        ASSERT_GT(full.err.size(), 100000u) << "the trace should be long";
        Streams streams;
        streams.fileSizeLimit = 5000;
        const Outcome cut = runProgram(problem, streams);
        EXPECT_EQ(cut.status, 0) << "negative: " << negative;
        EXPECT_EQ(cut.out, full.out) << "negative: " << negative;
        EXPECT_EQ(cut.err, full.err.substr(0, 5000)) << "negative: " << negative;
    }
}

TEST(Faults, InputThatCannotBeReadIsRefused) {
    const std::string expected =
        "Feloz\nhozzarendeles: line 1: expected the number of rows (an integer of at most 20), ";
    Outcome closed = runProgram("", {Stream::Closed, Stream::Captured, Stream::Captured});
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.out, "");
    EXPECT_EQ(closed.err,
              expected + "found an error reading standard input (Bad file descriptor)\n");

    Outcome directory = runProgram("", {Stream::Directory, Stream::Captured, Stream::Captured});
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.out, "");
    EXPECT_EQ(directory.err, expected + "found an error reading standard input (Is a directory)\n");

    Outcome empty = runProgram("", {Stream::DevNull, Stream::Captured, Stream::Captured});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, expected + "found the end of the input\n");
}

}  // namespace
