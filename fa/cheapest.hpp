// The cheapest assignment of a problem as its table echo gives it, found by
// the optimal assignments of lib/cheapest.hpp rather than by the search: where some
// cost is negative the search's cut can miss it (every running total is
// taken for a lower bound of the final total), and the page says so.
#pragma once

#include <cstdint>
#include <string>

#include "events.hpp"
#include "lib/problem.hpp"

struct Cheapest {
    bool found = false;     // some assignment totals below the ceiling
    std::int64_t total = 0;
    ColumnRows rows{};      // rows[c]: the row of column c, 1..m
};

// The first assignment of the lowest total in the search's order (rows in
// increasing order, column by column), when it is below the ceiling; found
// stays false where it is not, and where the echo shows no column.
Cheapest cheapestAssignment(const Problem& problem);

// The costs the echo shows, as the bounds and the table of the least slack
// take them: tabla[row][column], rows 1..n and columns 1..m.
problem::CostTable tableOf(const Problem& problem);

// Whether some cost the echo shows is negative.
bool hasNegativeCost(const Problem& problem);

// Where a finished search answered `best` (Ceiling for -1) and a negative
// cost let its cut miss a cheaper assignment: the words that say so, as the
// page says them ("the cheapest assignment: total 6, rows 3 1, which the
// search's cut missed..."); "" where the search missed nothing.
std::string missedCheapest(const Problem& problem, std::int64_t best);

// Why a finished search answered -1: ": no assignment exists" (a column no
// row can take, or fewer rows than columns) or ": none below the ceiling of
// 100000"; "" where the echo shows rows but no column, which the search
// then still gives a row.
std::string whyNone(const Problem& problem);
