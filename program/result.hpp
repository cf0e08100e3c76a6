// result.hpp - the result on standard output: the lowest total and the row
// of each column, or -1 when no total is below the ceiling.
#pragma once

#include <cstdint>

#include "lib/problem.hpp"

// Writes the result: total and Y[1..M] when total is below the ceiling, -1
// otherwise.  Returns false when it cannot be written, after saying so on
// standard error.
bool writeResult(std::int64_t total, std::int64_t ceiling, int M, const problem::Assignment& Y);
