// A student's trace compared with the search's, line by line: where they
// first differ, and why the search writes what it writes there, in the
// search's own terms (the rows, the costs, the running cost, the bound), as
// a student who wrote the search needs it said.  The search's trace is
// replayed (replay.hpp) and each of its lines, made again from the event
// it gives, is set against the student's next line; the replay stops at
// the first difference, unless the search's result is wanted, which only
// the whole trace gives.
#pragma once

#include <cstdio>
#include <string>

#include "trace.hpp"

struct Comparison {
    long matched = 0;        // the lines that are the same before the first difference (all, when none)
    bool same = true;        // no difference
    std::string difference;  // "line 20: your program writes `...`; here the search ..."
    bool resultKnown = false;  // the search's trace was read to its end
    std::string result;        // then what the search writes on standard output
    std::string resultWhy;     // and where that comes from
};

// Thrown when the student's trace cannot be read.
struct StudentUnreadable {
    std::string message;
};

// Compares the trace that student reads with the search's, which reference
// reads.  With wantResult the search's trace is read to its end even after
// a difference.  Throws Refusal (replay.hpp) for a reference that is not a
// whole trace of hozzarendeles, as far as it is read.
Comparison compareTraces(Reader& reference, std::FILE* student, bool wantResult);

// What is wrong with the student's result (their standard output) against
// the search's, c.result, in a line; empty when it is the same.
std::string resultDifference(const Comparison& c, const std::string& studentResult);

// A line as the report quotes it: in backticks, TAB as \t, anything else
// unprintable escaped.
std::string quote(const std::string& line);
