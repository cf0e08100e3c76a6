// Runs the program as a child process with chosen standard streams and
// collects what it wrote and how it ended.
#pragma once

#include <sys/types.h>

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

// The exit status of a child that waitpid reported, or 128 + signal number.
int statusOf(int wstatus);
// Waits for the child pid to end and returns statusOf it; throws when
// waitpid fails.
int waitForExit(pid_t pid);
