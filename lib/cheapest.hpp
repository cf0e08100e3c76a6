// cheapest.hpp - the cheapest assignment of a problem, found by optimal
// assignments (lib/bound/stage.hpp) rather than by the search: where some
// cost is negative the search's cut can miss it (every running total is
// taken for a lower bound of the final total).  The program answers it with
// --cheapest; the companion tells where the search lost it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "lib/bound/stage.hpp"

namespace cheapest {

struct Found {
    // The lowest total of any assignment, or the ceiling where there is
    // none (then rows mean nothing).  A total at the ceiling or past it is
    // no result: the callers say so, as the search does.
    std::int64_t total = problem::Ceiling;
    problem::Assignment rows{};  // rows[c]: the row of column c
};

// The least cost of giving columns from..last distinct rows of free, by one
// augmenting path a column (S7: the assignment of the columns so far is
// optimal as each comes); feasible says whether they can all be given rows.
// The companion's bounds compared take it for the assignment bound too.
inline std::int64_t optimum(const problem::CostTable& tabla, int from, int last, const bound::RowSet& free,
                            bool& feasible) {
    bound::Stage s{};
    s.feasible = true;
    s.last = last;
    for (int c = from; c <= last && s.feasible; ++c) s.feasible = bound::augment(s, free, c, tabla);
    feasible = s.feasible;
    return s.value;
}

// The first assignment of the lowest total in the search's order (rows in
// increasing order, column by column): below the ceiling, the search's own
// result wherever no cost is negative.  Over the columns the
// search gives rows: 1..M, or column 1 alone when M is 0, as the search
// then holds an assignment complete after column 1.
inline Found find(const problem::CostTable& tabla, int N, int M) {
    Found found;
    const int last = std::max(M, 1);
    if (N < last) return found;
    bound::RowSet free;
    bound::allRows(free, N);
    bool feasible = false;
    const std::int64_t best = optimum(tabla, 1, last, free, feasible);
    if (!feasible) return found;
    // Column by column, the first row that the optimum of the columns after
    // it, with the rows left, makes up the lowest total with.
    std::int64_t fixed = 0;
    for (int c = 1; c <= last; ++c) {
        for (int n = 0; n < free.count; ++n) {
            const int r = free.list[n];
            if (tabla[r][c] == 0) continue;
            bound::RowSet left = free;
            bound::takeRow(left, r);
            bool rest = false;
            const std::int64_t after = optimum(tabla, c + 1, last, left, rest);
            if (!rest || fixed + tabla[r][c] + after != best) continue;
            fixed += tabla[r][c];
            found.rows[c] = r;
            free = left;
            break;
        }
    }
    found.total = best;
    return found;
}

// Whether the problem has any assignment at all, whatever it costs: the
// columns the search gives rows (as for find) can each have a row of their
// own with a cost for it.  Where none has, the search's -1 says that no
// assignment exists rather than that none is below the ceiling.
inline bool exists(const problem::CostTable& tabla, int N, int M) {
    const int last = std::max(M, 1);
    if (N < last) return false;
    bound::RowSet free;
    bound::allRows(free, N);
    bool feasible = false;
    optimum(tabla, 1, last, free, feasible);
    return feasible;
}

}  // namespace cheapest
