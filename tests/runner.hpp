// Runs the program as a child process with chosen standard streams and
// collects what it wrote and how it ended.
#pragma once

#include <string>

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
};

struct Outcome {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, or 128 + signal number
};

Outcome runProgram(const std::string& input, Streams streams = {});

std::string readFile(const std::string& path);
