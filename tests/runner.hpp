// Runs the programs as child processes with chosen standard streams and
// collects what they wrote and how they ended: one spawner for every test,
// and waits that each have a deadline, so that a test that goes wrong fails
// rather than hangs.
#pragma once

#include <sys/types.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

enum class Stream {
    Captured,  // a fresh file, read back after the run (standard input: the given text)
    DevNull,
    DevFull,
    Closed,
    Directory  // standard input only: a directory
};

struct Streams {
    Stream in = Stream::Captured;
    Stream out = Stream::Captured;
    Stream err = Stream::Captured;
    long fileSizeLimit = -1;  // bytes a child may write to a file, with SIGXFSZ ignored; -1: none
};

struct Outcome {
    std::string out;
    std::string err;
    int status = -1;        // the exit status, or 128 + signal number
    bool timedOut = false;  // killed after the time limit
    long peakKilobytes = 0;  // the most memory it held (resident), or any child of its that it waited for
};

// Runs the program on input.  A sanitizer build of the program exits with 86
// (ASan) or 87 (UBSan) on a finding, so that it cannot pass for the program's
// own status 1.  With a time limit (seconds > 0) a run that goes on longer is
// killed.
Outcome runProgram(const std::string& input, Streams streams = {}, double seconds = 0);

// The same for any program (looked up on PATH when the name has no slash).
Outcome runTool(const std::string& program, const std::vector<std::string>& args,
                const std::string& input, Streams streams = {}, double seconds = 0);

std::string readFile(const std::string& path);

// The names of the whole-run cases (tests/cases/NAME.in), sorted.
std::vector<std::string> caseNames();

// ---------------------------------------------------------------------------
// For tests that drive a child themselves, through pipes.

// How long any wait of a test may take before the test fails: far more than
// any of them needs, even on a loaded machine.
constexpr double patience = 300;

// A pipe whose ends are closed in every child, except where spawn places one.
struct Pipe {
    int read = -1, write = -1;
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeRead();
    void closeWrite();
};

// What a child's standard stream may be besides a descriptor of the test's.
constexpr int closedFd = -1;
constexpr int devNullFd = -2;

struct Child {
    std::string program;  // looked up on PATH when it has no slash
    std::vector<std::string> args;
    std::array<int, 3> fds{devNullFd, devNullFd, devNullFd};  // standard input, output, error
    pid_t group = -1;               // -1: the test's; 0: a new one that the child leads; else that one
    bool ignorePipeSignal = false;  // started with SIGPIPE ignored, as it then stays; else default
};

// Starts the child and returns its pid; throws when it cannot.
pid_t spawn(const Child& child);

// The exit status of a child that waitpid reported, or 128 + signal number.
int statusOf(int wstatus);
// Waits for the child pid to end and returns statusOf it; kills it and
// throws past the deadline.
int waitForExit(pid_t pid, double seconds = patience);
// Whether pid has ended, without waiting; then status holds statusOf it,
// and peakKilobytes, where given, the most memory it held.
bool hasEnded(pid_t pid, int& status, long* peakKilobytes = nullptr);
// Waits until ready() holds, looking again every millisecond; throws, naming
// what it waited for, past the deadline.
void waitUntil(const std::string& what, const std::function<bool()>& ready, double seconds = patience);
// Reads fd up to its end, or up to most bytes; throws past the deadline.
std::string readAll(int fd, std::size_t most = std::string::npos, double seconds = patience);
// The bytes waiting in a pipe, from either end.
int pendingIn(int fd);

// Whether program can be found on PATH.
bool onPath(const std::string& program);
// Skips the test (GoogleTest's skip, with the reason ctest shows) when
// program is not on PATH.
#define SKIP_WITHOUT(program, why) \
    if (!onPath(program)) GTEST_SKIP() << why
