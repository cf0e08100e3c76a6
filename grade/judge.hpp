// The verdict of one run of a student's program on a problem: what it wrote
// held to what the search writes, byte for byte, and where they differ,
// why, as the companion says it (hozzarendeles-fa --compare).
#pragma once

#include <string>

#include "sandbox.hpp"

// The search's own run of a problem.
struct Reference {
    std::string out, err;  // its files
    int status = 0;
    bool graded = true;  // false: it did not end within the limits
    std::string why;     // then why not
};

struct Verdict {
    std::string word;    // same, differs, wrong result, crashed, timed out, too long, not graded
    std::string detail;  // why, for a person (readable() is the report's)
    bool graderFault = false;  // not graded through a fault of the grader's
};

// The verdict of a run that ended as end, having written out and err (its
// files); companion and scratch (a file of the grader's for the
// companion's report) for the comparison; stop ends it early.
Verdict judge(const RunEnd& end, const std::string& out, const std::string& err, const Reference& reference,
              const Limits& limits, const std::string& companion, const std::string& scratch, int stop);

// The last line of a file (without its end), its last characters only
// where it is long.
std::string lastLine(const std::string& path, std::size_t most = 200);
