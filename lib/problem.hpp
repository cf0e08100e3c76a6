// problem.hpp - what every part of hozzarendeles and its companion mean by
// the problem: its limits, the cost table and an assignment, the ceiling on
// a result, the cut that bounds the search, and the check of an invariant.
// The search (main.cpp), the run without a trace, the bounds, the need
// table and the companion's replay all take these from here, so that none
// of them can mean something else by them.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

// Under HOZZA_CHECKS (a build of the tests, and one of CI's), invariants
// are checked where the code relies on them; a broken one ends the program
// with a message, so that no test can take it for a result.
#ifdef HOZZA_CHECKS
#include <cstdio>
#define HOZZA_CHECK(condition, what)                                                              \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "hozzarendeles: broken invariant %s at %s:%d\n", what, __FILE__, \
                         __LINE__);                                                               \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)
#else
#define HOZZA_CHECK(condition, what) \
    do {                             \
    } while (false)
#endif

namespace problem {

constexpr int Rows = 20;     // the highest row number
constexpr int Columns = 20;  // the highest column number
// No total at or above the ceiling is a result: -1 instead.
constexpr std::int64_t Ceiling = 100000;

// The cost table, [row][column]: the cost of giving the column to the row, 0
// meaning not allowed.  Column 0 holds each row's pair count; row 0 stays
// all zero.
using CostTable = std::array<std::array<int, Columns + 1>, Rows + 1>;
// [column]: the row it holds, 0 for none; entry 0 stays 0.
using Assignment = std::array<int, Columns + 1>;

// The cut: whether the search turns a row down because its cost would take
// the running total koltsegLehetoseg past minKoltseg, the best total so
// far.  A total equal to minKoltseg passes.  This is the one place the rule
// is written: the search asks it, and so does everything that works out
// what the search does (the run without a trace, its bounds and table, the
// companion's replay and its bounds), each through the helpers below.
constexpr bool overTheBound(std::int64_t koltsegLehetoseg, std::int64_t cost, std::int64_t minKoltseg) {
    return koltsegLehetoseg + cost > minKoltseg;
}

// Whether the cut turns down a running total that equals the bound.
constexpr bool cutAtTheBound = overTheBound(0, 0, 0);

// The least bound under which the cut lets the running total `running`
// pass, and the most that may be added to it under `bound` before the cut
// turns it down: what the bounds, the need table and its pieces compare
// their lower bounds with.
constexpr std::int64_t leastBound(std::int64_t running) { return running + cutAtTheBound; }
constexpr std::int64_t mostWithin(std::int64_t running, std::int64_t bound) { return bound - leastBound(running); }

// The improvement: whether a complete assignment of total koltsegLehetoseg
// replaces the best so far, minKoltseg.  A total equal to it does not, so
// that the result is the first assignment of the lowest total in the
// search's order.  Like the cut, this is the one place the rule is written:
// the search asks it, and so does everything that works out what it does.
constexpr bool improves(std::int64_t koltsegLehetoseg, std::int64_t minKoltseg) {
    return koltsegLehetoseg < minKoltseg;
}

// Whether a total equal to the bound improves on it.
constexpr bool improvesAtTheBound = improves(0, 0);

// How much stricter than the cut the test of an improvement is: the least
// total the cut lets through under a bound, less the least that improves on
// it.  1 where the cut lets a total equal to the bound pass and the
// improvement does not, 0 where both treat it alike.
constexpr std::int64_t improvementMargin = 1 - cutAtTheBound - improvesAtTheBound;
static_assert(improvementMargin >= 0, "no total improves that the cut would turn down");

// The most that may be added to the running total `running` for the total
// to improve on `bound`: what the bounds hold a row's cheapest completion to.
constexpr std::int64_t mostImproving(std::int64_t running, std::int64_t bound) {
    return mostWithin(running, bound) - improvementMargin;
}

// What the helpers rely on: the cut depends on the sum alone, a higher bound
// never turns down what a lower one lets pass, and the improvement is a
// compare of the total with the bound too.
constexpr bool cutIsACompare() {
    for (std::int64_t running = -3; running <= 3; ++running)
        for (std::int64_t bound = -3; bound <= 3; ++bound) {
            const std::int64_t most = mostWithin(running, bound);
            if (overTheBound(running, most, bound) || !overTheBound(running, most + 1, bound)) return false;
            if (overTheBound(running + 1, most - 1, bound) != overTheBound(running, most, bound)) return false;
            const std::int64_t better = mostImproving(running, bound);
            if (!improves(running + better, bound) || improves(running + better + 1, bound)) return false;
        }
    return true;
}
static_assert(cutIsACompare(), "the cut and the improvement compare a total against the bound");

}  // namespace problem
