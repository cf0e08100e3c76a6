// bound/paths.hpp - the backward paths of an exact stage: the shortest
// augmenting paths from every column to one target row, which take a pair
// (column, row) out of the stage without augmenting again.  The words and
// letters used here are in the glossary of bound.hpp.
//
// Take column c and a row r whose column k is not c out of an exact stage s
// (S5), where c holds the row target: k is left without a row and target
// without a column.  The paths here run from the columns of s to target, in
// reduced costs under s's potentials, each column taking a row and the
// column that held that row going on, until a column takes target.  Their
// invariants, cited by number:
// P1. Reduced costs are at least 0, and 0 on held pairs (S1, S2): so the
//     lengths are at least 0, and Dijkstra's method finds them.
// P2. The optimum of what is left once c and r are out is
//     s.value - u[c] - v[r] plus the length of the shortest path from k to
//     target: the potentials left are a dual solution (S1), and the path
//     makes it tight again.  So one search answers for every row of column
//     c.  The shortest path from k never goes through row r, which would
//     lead back to k.
// P3. The search runs backwards from target, a column at a time in
//     increasing length, and only as far as a question needs: a column done
//     has its exact length and the row its path takes first; a column open
//     has the least length through the columns done, a lower bound on its
//     own, and the nearest open one (the first, on a tie) is the next done.
// P4. Taking c and r out along a path of length 0 (takeOutAlong) moves no
//     potential: every pair on the path is tight, so S1 to S3 hold with
//     value less the potentials of c and r, and the stage stays exact.
#pragma once

#include "stage.hpp"

namespace bound {

// The backward paths of an exact stage s at its column c to target, the row
// that c holds there (P1 to P3).
struct PathsToRow {
    int target;
    std::array<std::int64_t, Ids> length;  // exact for the columns done, far for the others
    // Rows and columns as bytes, so that the walk's paths for every column
    // take little memory.
    std::array<std::int8_t, Ids> nextRow;  // for the columns done: the row the path takes
    std::array<std::int8_t, Ids> rowHeld;    // the row each column holds
    std::array<bool, Ids> done;
    // The columns not done yet, side by side with what the scans read for
    // each: the least length found so far, the row that path takes and the
    // column's potential.
    std::array<std::int8_t, Rows> open;
    std::array<std::int64_t, Rows> openLength;
    std::array<std::int8_t, Rows> openNext;
    std::array<std::int64_t, Rows> openU;
    int openCount;
    int nearest;  // the place in open of the least length, found as the lengths are
};

// Starts the paths of stage s, whose free rows are free, to target, with the
// rows held as holder says (s's own holders or, in the walk to a first
// optimum, those it had at a column passed).
inline void beginPaths(const Stage& s, const std::array<int, Rows + 1>& holder, const RowSet& free,
                       int target, const CostTable& tabla, PathsToRow& paths) {
    paths.openCount = 0;
    paths.nearest = 0;
    paths.target = target;
    for (int n = 0; n < free.count; ++n) {
        const int r = free.list[n];
        if (r == paths.target) continue;
        const int k = holder[r];
        paths.rowHeld[k] = static_cast<std::int8_t>(r);
        paths.done[k] = false;
        paths.length[k] = far;  // until done
        std::int64_t cost = 0;
        paths.open[paths.openCount] = static_cast<std::int8_t>(k);
        paths.openNext[paths.openCount] = static_cast<std::int8_t>(paths.target);
        paths.openU[paths.openCount] = s.u[k];
        paths.openLength[paths.openCount] =
            pairCost(s, tabla, paths.target, k, cost) ? cost - s.u[k] - s.v[paths.target] : far;
        if (paths.openLength[paths.openCount] < paths.openLength[paths.nearest]) paths.nearest = paths.openCount;
        ++paths.openCount;
    }
}

// Starts the paths of stage s with its own holders.
inline void beginPaths(const Stage& s, const RowSet& free, int target, const CostTable& tabla,
                       PathsToRow& paths) {
    beginPaths(s, s.holder, free, target, tabla, paths);
}

// Lets every column not done yet take row y, at the length offset plus the
// pair's reduced cost without y's potential, where that is shorter than
// what it had, and finds the nearest of them again (the first, on a tie;
// relaxPlace).
inline void relaxFrom(const Stage& s, const CostTable& tabla, PathsToRow& paths, int y, std::int64_t offset) {
    static_assert(Ids <= Columns + 1, "a dummy's number must index the table's row");
    const auto& costs = tabla[y];
    const int last = s.last;  // held in a register: the byte stores below may alias s
    Nearest nearest{0, far};
    auto relax = [&](int n, std::int64_t cost, bool allowed) {
        relaxPlace(offset + cost - paths.openU[n], allowed, y, paths.openLength[n], paths.openNext[n], n, nearest);
    };
    if (s.clamp == Clamp::None) {  // always so for the final stage, which the search asks
        for (int n = 0; n < paths.openCount; ++n) {
            const int column = paths.open[n];
            const int raw = costs[column];  // read for a dummy too, and not used
            const bool dummy = column > last;
            relax(n, dummy ? 0 : raw, dummy | (raw != 0));
        }
    } else {
        for (int n = 0; n < paths.openCount; ++n) {
            const int column = paths.open[n];
            const int raw = costs[column];
            const bool dummy = column > last;
            relax(n, dummy || raw == 0 ? 0 : costIn(s, column, raw), dummy | (raw != 0));
        }
    }
    paths.nearest = nearest.place;
}

// Returns the length of the shortest path from column k of stage s to the
// paths' target, with exact true; or, with exact false, a lower bound on it
// of at least enough, when that is all that is asked.  A column with no path
// gets the length `far`, exact.
inline std::int64_t pathLength(const Stage& s, const CostTable& tabla, PathsToRow& paths, int k,
                               std::int64_t enough, bool& exact) {
    for (;;) {
        if (paths.done[k]) {
            exact = true;
            return paths.length[k];
        }
        if (paths.openCount == 0) {  // not reached: k is a column of the stage
            exact = true;
            return far;
        }
        const int nearest = paths.nearest;
        const int m = paths.open[nearest];
        const std::int64_t base = paths.openLength[nearest];
        exact = base == far;  // no column left has a path
        if (exact || base >= enough) return base;
        HOZZA_CHECK(base >= 0, "P1 (reduced costs, and so lengths, are at least 0)");
        paths.done[m] = true;
        paths.length[m] = base;
        paths.nextRow[m] = paths.openNext[nearest];
        --paths.openCount;
        paths.open[nearest] = paths.open[paths.openCount];
        paths.openLength[nearest] = paths.openLength[paths.openCount];
        paths.openNext[nearest] = paths.openNext[paths.openCount];
        paths.openU[nearest] = paths.openU[paths.openCount];
        // Every column left may take the row of m, which then goes on along
        // m's path.
        const int y = paths.rowHeld[m];
        relaxFrom(s, tabla, paths, y, base - s.v[y]);
    }
}

// Takes column c and row r out of stage s along the path of length 0 from
// r's column to the paths' target: each column on it takes the next row, the
// potentials stay as they are, and value loses those of c and r.
inline void takeOutAlong(Stage& s, const PathsToRow& paths, int c, int r) {
    int column = s.holder[r];
    s.holder[r] = 0;
    for (int y = paths.nextRow[column];; y = paths.nextRow[column]) {
        const int moved = s.holder[y];
        s.holder[y] = column;
        if (y == paths.target) break;
        column = moved;
    }
    s.value -= s.u[c] + s.v[r];
}

}  // namespace bound
