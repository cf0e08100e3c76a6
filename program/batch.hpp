// batch.hpp - --batch: problems one after another up to the end of the
// input, from each file named in turn or from standard input, each solved
// without a trace and its result written as it comes.
#pragma once

#include <vector>

#include "arguments.hpp"
#include "state.hpp"

// The search of main.cpp: solves the problem read into s (minKoltseg at the
// ceiling), and with cheapestAsked finds the lowest total of any
// assignment, leaving the result in minKoltseg and Y.
void solve(SearchState& s, bool cheapestAsked);

// Reads and solves the problems of each file in turn (none named, or "-":
// standard input), numbered from 1 in each: each result, then an empty line
// (with --json: one record a line, {"problem": 1, "total": ...}, and
// "file" first where several files are named).  A refused problem is said
// on standard error with its file, its number and its line in the file and
// in the problem, and its result is the empty line alone (with --json, a
// record of status "refused"); the batch goes on with the next problem
// where the refused one could be read to its end, and stops reading the
// file where it could not (text, or a read error), saying so and from which
// problem on it is not read (with --json, a last record of status
// "stopped"), then goes on with the next file.  A file that cannot be read
// is said the same way.  Returns the exit status: 1 when any problem was
// refused, any input not read to its end, or a result not written (which
// ends the batch at once).
int runBatch(const Options& options, const std::vector<const char*>& files);
