// The program's search, main.cpp's own (lib/search.hpp), cut four ways,
// recounted on the problem that a trace echoes: the same columns in the same
// order, the rows of each column tried in increasing order, and a row
// stepped into unless it has no cost, is taken, or its bound is above the
// best total so far (the program's own test: a bound equal to the best
// passes).  The cut is the search's parameter, which its watch here gives.  What differs is the bound of
// a row j for column i, with the running cost R of the columns before i:
//   Running     R + cost(j, i): the program's own, a lower bound of the final
//               total only where no cost is negative;
//   Columns     that plus, for each column after i, the cheapest cost among
//               the rows still free (the bound a textbook gives);
//   Assignment  that plus the least the columns after i cost with the rows
//               still free, the sum of the duals of an optimal assignment
//               of them (bound/stage.hpp, as the run without a trace finds
//               it): the exact least cost of a completion, so that no bound
//               cuts more;
//   None        no bound: every assignment.
// The last three are lower bounds for any costs, so they find the cheapest
// assignment, the first of its total in the search's order.
//
// Each count is given a number of work units (a row considered, or a row
// scanned while an assignment is made), so that a search far too long to
// count ends where it was, and says so, the same in every build.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "events.hpp"

enum class Cut { Running, Columns, Assignment, None };

// What one way of cutting did.
struct Tally {
    long long forward = 0;   // steps forward
    long long complete = 0;  // complete assignments reached
    bool found = false;      // some complete assignment totals below the ceiling
    std::int64_t total = 0;  // the lowest, and its rows, the first found
    ColumnRows rows{};
    bool done = true;        // the search ran to its end within its work
};

// The search of problem cut as cut says, given work units.
Tally countCut(const Problem& problem, Cut cut, long long work);

// Beside the program's own search, for each of its first steps forward in
// its order: the bounds of the two better cuts there, and whether their
// searches come there at all.
struct Beside {
    // Indexed by the better cut: 0 Columns, 1 Assignment.
    struct Better {
        // rest[k]: the step's bound less the running cost after it (the
        // part of the columns left), or none where it finds no way to give
        // them rows.
        std::vector<std::int64_t> rest;
        std::vector<bool> visits;  // visits[k]: its search steps there too
        // Its improvements: the total, and how many of the program's steps
        // forward had come before it.
        std::vector<std::pair<long long, std::int64_t>> improvements;
        std::int64_t rootRest = 0;  // the part of all columns, before any step
    };
    static constexpr std::int64_t none = INT64_MAX;
    std::array<Better, 2> better;
    long long steps = 0;  // the program's steps forward that these hold
    bool done = true;     // all that were asked for, within the work
};

// The first `steps` steps forward of the program's search of problem, with
// the two better cuts beside, given work units.
Beside besideTheProgram(const Problem& problem, long long steps, long long work);

// The page's data of the four ways (JSON): the program's row counted from
// its trace (fromTrace, whole when the trace is) and held to the recount,
// the other three recounted; beside the steps forward of the program's
// search that the trace shows, the two better bounds.  Each count is given
// about a second's work, and says how far it came where that was not enough.
std::string boundsData(const Problem& problem, const Tally& fromTrace);
