// batch.hpp - --batch: problems one after another up to the end of the
// input, each solved without a trace and its result written as it comes.
#pragma once

#include "arguments.hpp"
#include "state.hpp"

// The search of main.cpp: solves the problem read into s (minKoltseg at the
// ceiling), and with cheapestAsked finds the lowest total of any
// assignment, leaving the result in minKoltseg and Y.
void solve(SearchState& s, bool cheapestAsked);

// Reads and solves the problems of standard input in turn: each result, then
// an empty line (with --json: one line each, no empty one).  A refused
// problem is said on standard error with its number, and its result is the
// empty line alone (with --json, {"status": "refused", ...}); the batch goes
// on with the next problem where the refused one could be read to its end,
// and stops where it could not (text, or the end of the input).  Returns the
// exit status: 1 when any problem was refused or a result could not be
// written.
int runBatch(const Options& options);
