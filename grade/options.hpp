// The grader's command line: its options, read and checked before anything
// runs (a bad one ends it with status 2), and the text of --help.
#pragma once

#include <string>
#include <vector>

#include "sandbox.hpp"

struct Options {
    std::string out = "grades";
    Limits limits;
    int jobs = 0;  // 0: one a core
    std::string program, companion;  // empty: found
    bool unsafe = false;
    std::vector<std::string> programs, problems;
};

// Reads the options; answers --help itself.
Options parse(int argc, char** argv);

// Says message on standard error after "grade: ", readable (report.hpp):
// it may hold a student's file name.
void say(const std::string& message);
// Says message, then the usage, and ends with status 2.
[[noreturn]] void usage(const std::string& message);
