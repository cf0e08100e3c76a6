// Whole runs held byte for byte: every cases/NAME.in is run and its standard
// output and standard error must equal cases/NAME.out and cases/NAME.err,
// with exit status 0.  Run again with standard error on /dev/null or with
// --no-trace (the result-only run, also by the build that makes the table of
// lib/need.hpp at its first step), it must give the same standard output
// and no trace; with --cheapest, the lowest total of any assignment
// (cases/NAME.cheapest where the search misses it, NAME.out otherwise) and
// the same trace; and with the input arriving through a pipe a byte at a
// time, the same streams.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runner.hpp"

namespace fs = std::filesystem;

namespace {

// Runs the program with input arriving through a pipe one byte at a time:
// each byte is written once the program has taken the one before (the pipe
// is empty again), so every read it makes gets a single byte.
Outcome runByteAtATime(const std::string& input) {
    Pipe in, out, err;
    const pid_t pid = spawn({HOZZA_PROGRAM, {}, {in.read, out.write, err.write}});
    out.closeWrite();
    err.closeWrite();
    // The program stops reading after the last row: then the rest is left.
    Outcome run;
    bool ended = false;
    for (std::size_t n = 0; n < input.size() && !ended; ++n) {
        if (write(in.write, &input[n], 1) != 1) break;
        waitUntil("the program to take a byte", [&] { return (ended = hasEnded(pid, run.status)) || pendingIn(in.read) == 0; });
    }
    in.closeWrite();
    in.closeRead();
    // Both streams are read side by side by the program's own order: the
    // result comes after the whole trace, which a pipe may not hold.
    run.err = readAll(err.read);
    run.out = readAll(out.read);
    if (!ended) run.status = waitForExit(pid);
    return run;
}

class WholeRun : public testing::TestWithParam<std::string> {};

TEST_P(WholeRun, Exact) {
    const std::string base = std::string(HOZZA_CASES) + "/" + GetParam();
    Outcome run = runProgram(readFile(base + ".in"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, readFile(base + ".out"));
    EXPECT_EQ(run.err, readFile(base + ".err"));
    Outcome resultOnly = runProgram(readFile(base + ".in"), {Stream::Captured, Stream::Captured, Stream::DevNull});
    EXPECT_EQ(resultOnly.status, 0);
    EXPECT_EQ(resultOnly.out, readFile(base + ".out"));
    const std::string input = readFile(base + ".in");
    Outcome quiet = runTool(HOZZA_PROGRAM, {"--no-trace"}, input);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, readFile(base + ".out"));
    EXPECT_EQ(quiet.err, "");
    Outcome tableFirst = runTool(HOZZA_TABLE_FIRST, {"--no-trace"}, input);
    EXPECT_EQ(tableFirst.status, 0) << tableFirst.err;
    EXPECT_EQ(tableFirst.out, readFile(base + ".out"));
    EXPECT_EQ(tableFirst.err, "");
    const std::string cheapest = readFile(fs::exists(base + ".cheapest") ? base + ".cheapest" : base + ".out");
    Outcome cheapestQuiet = runTool(HOZZA_PROGRAM, {"-q", "--cheapest"}, input);
    EXPECT_EQ(cheapestQuiet.status, 0);
    EXPECT_EQ(cheapestQuiet.out, cheapest);
    EXPECT_EQ(cheapestQuiet.err, "");
    Outcome cheapestTraced = runTool(HOZZA_PROGRAM, {"--cheapest"}, input);
    EXPECT_EQ(cheapestTraced.status, 0);
    EXPECT_EQ(cheapestTraced.out, cheapest);
    EXPECT_EQ(cheapestTraced.err, readFile(base + ".err"));
    if (input.size() <= 4096) {
        Outcome bytes = runByteAtATime(input);
        EXPECT_EQ(bytes.status, 0);
        EXPECT_EQ(bytes.out, readFile(base + ".out"));
        EXPECT_EQ(bytes.err, readFile(base + ".err"));
    }
}

INSTANTIATE_TEST_SUITE_P(Case, WholeRun, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
