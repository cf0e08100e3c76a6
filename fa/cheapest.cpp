// The cheapest assignment of an echoed problem (see cheapest.hpp).
#include "cheapest.hpp"

#include "lib/bound.hpp"

namespace {

// The least cost of giving columns from..m distinct rows of free, by one
// augmenting path a column (bound/stage.hpp, S7: the assignment of the
// columns so far is optimal as each comes); feasible says whether they can
// all be given rows.
std::int64_t optimum(const bound::Table& table, int from, int m, const bound::RowSet& free, bool& feasible) {
    bound::Stage s{};
    s.feasible = true;
    s.last = m;
    for (int c = from; c <= m && s.feasible; ++c) s.feasible = bound::augment(s, free, c, table);
    feasible = s.feasible;
    return s.value;
}

}  // namespace

bool hasNegativeCost(const Problem& problem) {
    for (int r = 1; r <= problem.n; ++r)
        for (int c = 1; c <= problem.m; ++c)
            if (problem.cost[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] < 0) return true;
    return false;
}

Cheapest cheapestAssignment(const Problem& problem) {
    Cheapest cheapest;
    const int n = problem.n, m = problem.m;
    if (m < 1 || n < m) return cheapest;
    bound::Table table{};
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= m; ++c)
            table[r][c] = static_cast<int>(problem.cost[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    bound::RowSet free;
    bound::allRows(free, n);
    bool feasible = false;
    const std::int64_t best = optimum(table, 1, m, free, feasible);
    if (!feasible || best >= Ceiling) return cheapest;
    // Column by column, the first row that the optimum of the columns after
    // it, with the rows left, makes up the lowest total with.
    std::int64_t fixed = 0;
    for (int c = 1; c <= m; ++c) {
        for (int n2 = 0; n2 < free.count; ++n2) {
            const int r = free.list[n2];
            if (table[r][c] == 0) continue;
            bound::RowSet left = free;
            bound::takeRow(left, r);
            bool rest = false;
            const std::int64_t after = optimum(table, c + 1, m, left, rest);
            if (!rest || fixed + table[r][c] + after != best) continue;
            fixed += table[r][c];
            cheapest.rows[static_cast<std::size_t>(c)] = r;
            free = left;
            break;
        }
    }
    cheapest.found = true;
    cheapest.total = best;
    return cheapest;
}
