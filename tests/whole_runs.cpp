// Whole runs held byte for byte: every cases/NAME.in is run and its standard
// output and standard error must equal cases/NAME.out and cases/NAME.err,
// with exit status 0.  Run again with standard error on /dev/null (the
// result-only run), it must give the same standard output; and again with
// the input arriving through a pipe a byte at a time, the same streams.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs the program with input arriving through a pipe one byte at a time:
// each byte is written once the program has taken the one before (the pipe
// is empty again), so every read it makes gets a single byte.
Outcome runByteAtATime(const std::string& input) {
    char outPath[] = "/tmp/hozza-bytes-out-XXXXXX";
    char errPath[] = "/tmp/hozza-bytes-err-XXXXXX";
    const int out = mkstemp(outPath), err = mkstemp(errPath);
    int in[2];
    if (out < 0 || err < 0 || pipe(in) != 0) throw std::runtime_error("cannot make the streams");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    for (int fd : {in[0], in[1], out, err}) posix_spawn_file_actions_addclose(&actions, fd);
    char* argv[] = {const_cast<char*>(HOZZA_PROGRAM), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, HOZZA_PROGRAM, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start the program");
    // The program stops reading after the last row: then the rest is left.
    int wstatus = 0;
    bool ended = false;
    for (std::size_t n = 0; n < input.size() && !ended; ++n) {
        if (write(in[1], &input[n], 1) != 1) break;
        for (int pending = 1; pending > 0 && !ended;) {
            if (ioctl(in[0], FIONREAD, &pending) != 0) pending = 0;
            ended = waitpid(pid, &wstatus, WNOHANG) == pid;
        }
    }
    close(in[1]);
    close(in[0]);
    Outcome run;
    run.status = ended ? statusOf(wstatus) : waitForExit(pid);
    close(out);
    close(err);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    unlink(outPath);
    unlink(errPath);
    return run;
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(HOZZA_CASES))
        if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class WholeRun : public testing::TestWithParam<std::string> {};

TEST_P(WholeRun, MatchesExpectedOutputAndTrace) {
    const std::string base = std::string(HOZZA_CASES) + "/" + GetParam();
    Outcome run = runProgram(readFile(base + ".in"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, readFile(base + ".out"));
    EXPECT_EQ(run.err, readFile(base + ".err"));
    Outcome resultOnly = runProgram(readFile(base + ".in"), {Stream::Captured, Stream::Captured, Stream::DevNull});
    EXPECT_EQ(resultOnly.status, 0);
    EXPECT_EQ(resultOnly.out, readFile(base + ".out"));
    const std::string input = readFile(base + ".in");
    if (input.size() <= 4096) {
        Outcome bytes = runByteAtATime(input);
        EXPECT_EQ(bytes.status, 0);
        EXPECT_EQ(bytes.out, readFile(base + ".out"));
        EXPECT_EQ(bytes.err, readFile(base + ".err"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeRun, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
