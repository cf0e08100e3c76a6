// state.hpp - the variables of the search, which main holds for the whole
// run and hands on as one: the problem as read, the assignments, the bound
// and the column the search is at.  The names are the program's own
// (main.cpp has them in its glossary).
#pragma once

#include <cstdint>

#include "lib/problem.hpp"

struct SearchState {
    problem::CostTable tabla{};  // tabla[row][column]: the cost, 0 meaning not allowed
    int N = 0;                   // rows
    int M = 0;                   // columns
    problem::Assignment X{};     // the current, partial assignment: X[c] is column c's row
    problem::Assignment Y{};     // the best complete assignment so far
    // Totals are 64-bit: no sum of 32-bit costs over 20 columns overflows.
    std::int64_t minKoltseg = 0;        // the best total so far, also the bound
    std::int64_t koltsegLehetoseg = 0;  // the running cost of columns 1..i-1
    int i = 0;                          // the column the search is at
};
