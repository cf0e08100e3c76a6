// input.hpp - the problem from standard input: N and M, then for each row
// 1..N its pair count and that many (column, cost) pairs, as plain integers.
// What cannot be read is refused with one line that says what was expected,
// where, and what was found.
#pragma once

#include "lib/problem.hpp"

// Reads the problem into tabla (the pair counts into column 0), N and M.
// Returns false when the input is refused, after saying why on standard
// error.
bool readProblem(problem::CostTable& tabla, int& N, int& M);
