// state.hpp - the variables of the search, which main holds for the whole
// run and hands on as one: the problem as read, the assignments, the bound
// and the column the search is at.  The names are the program's own
// (main.cpp has them in its glossary).
#pragma once

#include <array>
#include <cstdint>

#include "lib/problem.hpp"

// Cost: what the table holds, the program's 32-bit int.  The companion's
// replay, which runs the same search over a trace, holds 64-bit costs: where
// the echo leaves column 1 out (M is 0), it takes the column's costs from
// the trace, which may give any number.
template <class Cost>
struct SearchStateOf {
    // tabla[row][column]: the cost, 0 meaning not allowed
    std::array<std::array<Cost, problem::Columns + 1>, problem::Rows + 1> tabla{};
    int N = 0;                   // rows
    int M = 0;                   // columns
    problem::Assignment X{};     // the current, partial assignment: X[c] is column c's row
    problem::Assignment Y{};     // the best complete assignment so far
    // Totals are 64-bit: no sum of 32-bit costs over 20 columns overflows.
    std::int64_t minKoltseg = 0;        // the best total so far, also the bound
    std::int64_t koltsegLehetoseg = 0;  // the running cost of columns 1..i-1
    int i = 0;                          // the column the search is at
};

using SearchState = SearchStateOf<int>;
