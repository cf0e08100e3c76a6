// The companion's command line: its options, read and checked before any
// work begins (a bad one ends it with status 2, nothing read), and the text
// of --help, which says what each does.
#pragma once

#include <string>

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
Options parse(int argc, char** argv);

// Says message on standard error after the companion's name, and ends
// with status.
[[noreturn]] void fail(const std::string& message, int status);
