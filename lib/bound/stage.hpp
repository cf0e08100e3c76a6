// bound/stage.hpp - stages: optimal assignments of some of the columns to the
// free rows, kept with their dual, and the shortest augmenting paths that
// make them.  The words and letters used here are in the glossary of
// bound.hpp.
//
// The method is the Hungarian method (H. W. Kuhn, 1955) in its form by
// successive shortest augmenting paths over reduced costs, with potentials
// that keep those costs at or above 0 (N. Tomizawa, 1971; J. Edmonds and
// R. M. Karp, 1972): each column in turn gets a row along a shortest path
// (Dijkstra's method), and the potentials move by how much shorter than that
// path each row of the search stayed.  Where it departs from the method:
//   - a stage is made square with dummy columns that cost 0 for every row,
//     numbered on from its last column, so that every free row is held and
//     the dual needs no sign condition on the rows (S4);
//   - the costs of a stage's last column may be clamped (Clamp), so that the
//     stage bounds the running total before a negative cost there (S6);
//   - a column may be taken out with its augmenting path put off (putOff):
//     the stage is then a lower bound until complete gives it its path (S5);
//   - augment gives up as soon as the value is sure to pass a limit, most;
//   - a pair (column, row) is taken out of an exact stage by a backward
//     search to one target row, shared by every row of the column, with the
//     potentials moved or left as they are (bound/paths.hpp), rather than
//     by augmenting again.
//
// The invariants of a stage s, over its columns (from the node's column to
// s.last, then the dummies) and the free rows F it was made for, hold after
// every function here that writes a stage, and are cited by number:
// S1. Dual feasibility: u[c] + v[r] <= cost(r, c) for every column c of the
//     stage and row r of F that may take it (cost as costIn counts it; a
//     dummy costs 0).
// S2. Tightness: u[c] + v[r] = cost(r, c) where column c holds row r.
// S3. value is the sum of u over the stage's columns and of v over F.
// S4. Weak duality: by S1 and S3, value is at most the cost of any
//     assignment of the stage's real columns to distinct rows of F (the rows
//     left over go to dummies, at cost 0 >= u + v); restOf(s, c, j), the
//     value less the potentials of column c and row j, is likewise at most
//     the cost of any assignment of the columns after c to the rows of F but
//     j.
// S5. A stage with no column pending and every row of F held is exact: by S1
//     and S2 its holders are an optimal assignment and value is its cost.
//     With columns pending (putOff), S1 to S4 still hold, and value is a
//     lower bound on that optimum.
// S6. With its last column q clamped, a stage costs a negative cost at q as
//     0, and with the strict clamp a positive one as itself plus the
//     improvement's margin (lib/problem.hpp: 1, as the cut lets a total at
//     minKoltseg pass): the larger of the running totals before and after q
//     is the running total before it plus the clamped cost, so a stage that
//     ends at q bounds every running total up to q.  The strict clamp, at
//     the final column, makes a total that passes the cut under minKoltseg
//     exactly one that is below it.
// S7. While makeRoot builds a stage column by column, a row that no column
//     has held has v = 0, and no v ever rises: the assignment of the columns
//     so far is then optimal before the dummies come.
//
// Every value is 64-bit and at most a few times 20 * 2^31 in size.  The one
// "infinite" value, far, stands for a path not found; it is only ever
// compared, never added to.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "../problem.hpp"

namespace bound {

using problem::Assignment;
using problem::Columns;
using problem::CostTable;
using problem::Rows;

// The length of a path not found: only ever compared, never added to.
constexpr std::int64_t far = std::numeric_limits<std::int64_t>::max();

// A set of rows, as flags to ask and as a list in increasing order to go
// through: the scans over the rows left need no test of which are left.
struct RowSet {
    std::array<bool, Rows + 1> has;
    std::array<std::int8_t, Rows> list;  // the first count
    int count;
};

// Makes set rows 1..N (none when N is 0 or negative).
inline void allRows(RowSet& set, int N) {
    set.has.fill(false);
    set.count = 0;
    for (int r = 1; r <= N; ++r) {
        set.has[r] = true;
        set.list[set.count++] = static_cast<std::int8_t>(r);
    }
}

// Takes row r, which set has, out of it.
inline void takeRow(RowSet& set, int r) {
    set.has[r] = false;
    int kept = 0;
    for (int n = 0; n < set.count; ++n) {
        set.list[kept] = set.list[n];
        kept += set.list[n] != r;
    }
    set.count = kept;
}

// There are never more columns, real and dummy, than rows or real columns,
// so Ids numbers are enough for all of them.
constexpr int Ids = std::max(Rows, Columns) + 1;
static_assert(Ids <= 127, "Stage::pending holds column numbers as int8_t");

// How a stage counts the costs of its last column (S6).
enum class Clamp { None, AtZero, AtZeroAndStrict };

// An assignment of the columns first..last (first is the column the Node is
// for) and the dummies to the free rows, with its dual (S1 to S5).  Plain
// data with no initializers, so that scratch stages cost nothing until
// written: `Stage s{}` is the empty one.
struct Stage {
    int last;
    Clamp clamp;             // how the costs of column last count
    bool feasible;           // the columns first..last can be given distinct free rows
    std::int64_t value;      // the sum of all potentials (S3): the optimal cost when exact (S5)
    std::array<int, Rows + 1> holder;  // holder[r]: the column holding row r (0: none)
    std::array<std::int64_t, Ids> u;
    std::array<std::int64_t, Rows + 1> v;
    // Columns left without a row, their augmenting paths put off (putOff):
    // until complete gives them rows, value is a lower bound (S5).
    int pendingCount;
    std::array<std::int8_t, Columns + 1> pending;  // column numbers, dummies included
};

// A cost of a stage's clamped last column as the stage counts it (S6): a
// negative cost as 0, a positive one as itself, plus the improvement's
// margin where the clamp is strict.  Written without a branch, for the scans
// that select.
inline std::int64_t clampedCost(int raw, bool strict) {
    return std::max<std::int64_t>(raw, 0) + problem::improvementMargin * (strict & (raw > 0));
}

// The cost of the pair (r, column) as stage s counts it (S6); raw is its cost
// in the table, not 0.
inline std::int64_t costIn(const Stage& s, int column, int raw) {
    if (s.clamp == Clamp::None || column != s.last) return raw;
    return clampedCost(raw, s.clamp == Clamp::AtZeroAndStrict);
}

// The cost of the pair (row, column) as stage s counts it, and whether the
// row may take the column at all: dummies cost 0 for every row.
inline bool pairCost(const Stage& s, const CostTable& tabla, int row, int column, std::int64_t& cost) {
    if (column > s.last) {  // a dummy
        cost = 0;
        return true;
    }
    const int raw = tabla[row][column];
    if (raw == 0) return false;
    cost = costIn(s, column, raw);
    return true;
}

// Returns the least that the columns after `column` up to the stage's last
// cost when row j takes `column` (S4): the potentials of the stage less those
// of column and row j.  0 when the stage ends at `column`.
inline std::int64_t restOf(const Stage& s, int column, int j) {
    return s.last > column ? s.value - s.u[column] - s.v[j] : 0;
}

// Checks S1 to S3 for stage s over the free rows free and its columns from
// first on: under HOZZA_CHECKS only, where it costs a scan of every pair.
inline void checkStage([[maybe_unused]] const Stage& s, [[maybe_unused]] const RowSet& free,
                       [[maybe_unused]] int first, [[maybe_unused]] const CostTable& tabla) {
#ifdef HOZZA_CHECKS
    if (!s.feasible) return;
    std::int64_t sum = 0;
    std::array<bool, Ids> inStage{};
    for (int n = 0; n < free.count; ++n) {
        const int r = free.list[n];
        sum += s.v[r];
        if (s.holder[r] != 0) inStage[static_cast<std::size_t>(s.holder[r])] = true;
    }
    for (int n = 0; n < s.pendingCount; ++n) inStage[static_cast<std::size_t>(s.pending[n])] = true;
    for (int c = first; c <= s.last; ++c) inStage[static_cast<std::size_t>(c)] = true;
    for (int c = first; c < Ids; ++c) {
        if (!inStage[static_cast<std::size_t>(c)]) continue;
        sum += s.u[c];
        for (int n = 0; n < free.count; ++n) {
            const int r = free.list[n];
            std::int64_t cost = 0;
            if (!pairCost(s, tabla, r, c, cost)) continue;
            HOZZA_CHECK(s.u[c] + s.v[r] <= cost, "S1 (dual feasibility)");
            if (s.holder[r] == c) HOZZA_CHECK(s.u[c] + s.v[r] == cost, "S2 (tightness)");
        }
    }
    HOZZA_CHECK(sum == s.value, "S3 (the value is the sum of the potentials)");
#endif
}

// What a scan of shortest paths keeps of the place nearest so far: the
// first of the nearest, on a tie.
struct Nearest {
    int place;
    std::int64_t length;
};

// One place of a scan of shortest paths (the rows that augment's tree may
// take, or the columns that the backward paths may reach): its length
// becomes reached where the pair is allowed and that is shorter, and then
// its way becomes from; nearest follows.  Selects and masks rather than
// branches: which pairs have a cost and which get nearer follow no pattern a
// branch predictor could learn, and a mispredicted branch costs more than the
// whole step.  The way is selected by arithmetic, as a select that reads like
// one is compiled back into a branch.
template <class Way>
inline void relaxPlace(std::int64_t reached, bool allowed, int from, std::int64_t& length, Way& way, int place,
                       Nearest& nearest) {
    const std::int64_t mask = -static_cast<std::int64_t>(allowed);  // all ones or 0
    const std::int64_t d = (reached & mask) | (far & ~mask);
    const std::int64_t before = length;
    length = std::min(d, before);
    way = static_cast<Way>(way + (from - way) * (d < before));
    const bool nearer = length < nearest.length;
    nearest.place = nearer ? place : nearest.place;
    nearest.length = nearer ? length : nearest.length;
}

// The tree of shortest paths that augment grows from one column, a row at a
// time.  The free rows not in it yet are kept side by side with what the
// scan reads, at their place n: row[n], its potential v, the length dist of
// the shortest path to it found so far and via, the row whose column that
// path comes through (0: the starting column itself).  Lengths are in
// reduced costs of the potentials as they were when the tree began: those
// change only once the path is found, by how far short of it each row of
// the tree stayed.  A row that no path reaches yet has the length far.
struct PathTree {
    std::array<int, Rows> row;
    std::array<std::int64_t, Rows> v;
    std::array<std::int64_t, Rows> dist;
    std::array<int, Rows> via;
    int outsideCount;
    // The rows taken into the tree, with their lengths, and via by row.
    std::array<int, Rows> tree;
    std::array<std::int64_t, Rows> treeDist;
    std::array<int, Rows + 1> treeVia;
    int treeCount;
};

// Starts the tree of s over the rows of free, with no row in it.
inline void beginTree(const Stage& s, const RowSet& free, PathTree& t) {
    t.outsideCount = free.count;
    for (int n = 0; n < t.outsideCount; ++n) {
        const int r = free.list[n];
        t.row[n] = r;
        t.v[n] = s.v[r];
        t.dist[n] = far;
        t.via[n] = 0;  // read by the masked update before any path reaches the row
    }
    t.treeCount = 0;
}

// Lets every row outside the tree be reached through column, itself reached
// at length base through row from (0: the starting column), where that is
// shorter than what it had.  Returns the place of the nearest row outside
// (the first of them, on a tie), -1 when none is reached, with its length
// in nearestDist (relaxPlace).
inline int relaxRows(const Stage& s, const CostTable& tabla, PathTree& t, int column, int from, std::int64_t base,
                     std::int64_t& nearestDist) {
    const std::int64_t offset = base - s.u[column];
    Nearest nearest{-1, far};
    auto relax = [&](int n, std::int64_t cost, bool allowed) {
        relaxPlace(offset + cost - t.v[n], allowed, from, t.dist[n], t.via[n], n, nearest);
    };
    if (column > s.last) {  // a dummy
        for (int n = 0; n < t.outsideCount; ++n) relax(n, 0, true);
    } else if (column == s.last && s.clamp != Clamp::None) {  // costIn at the clamped column
        const bool strict = s.clamp == Clamp::AtZeroAndStrict;
        for (int n = 0; n < t.outsideCount; ++n) {
            const int raw = tabla[t.row[n]][column];
            relax(n, clampedCost(raw, strict), raw != 0);
        }
    } else {
        for (int n = 0; n < t.outsideCount; ++n) {
            const int raw = tabla[t.row[n]][column];
            relax(n, raw, raw != 0);
        }
    }
    nearestDist = nearest.length;
    return nearest.place;
}

// Takes the row at place n, reached at length, into the tree; returns it.
inline int takeIntoTree(PathTree& t, int n, std::int64_t length) {
    const int next = t.row[n];
    t.treeVia[next] = t.via[n];
    --t.outsideCount;
    t.row[n] = t.row[t.outsideCount];
    t.v[n] = t.v[t.outsideCount];
    t.dist[n] = t.dist[t.outsideCount];
    t.via[n] = t.via[t.outsideCount];
    t.tree[t.treeCount] = next;
    t.treeDist[t.treeCount] = length;
    return next;
}

// Gives column start the row next, which no column holds, reached at length
// along the tree: raising each column of the tree and lowering the row it
// holds by how much shorter than length that row's path is keeps every held
// pair tight and makes the path's pairs tight too (S1, S2); the sum gains
// length, as the tree has one column more than rows (S3).  Then each column
// on the path takes the next row.
inline void applyPath(Stage& s, const PathTree& t, int start, int next, std::int64_t length) {
    s.value += length;
    s.u[start] += length;
    for (int n = 0; n < t.treeCount; ++n) {
        const int r = t.tree[n];
        s.u[s.holder[r]] += length - t.treeDist[n];
        s.v[r] -= length - t.treeDist[n];
    }
    for (int r = next; r != 0; r = t.treeVia[r]) s.holder[r] = t.treeVia[r] == 0 ? start : s.holder[t.treeVia[r]];
}

// Gives column start a free row that no column holds, along a shortest path
// of reduced costs, with the rows held by other columns passed on along it,
// keeping S1 to S3 (and S7: a row that no column held keeps v = 0, and no v
// rises).  Returns false when no such row can be reached: then the columns
// cannot all be given rows.  Also returns false, leaving s unfinished, as
// soon as value is sure to end above most: the lengths of the paths it
// finds only grow.
inline bool augment(Stage& s, const RowSet& free, int start, const CostTable& tabla,
                    std::int64_t most = std::numeric_limits<std::int64_t>::max()) {
    PathTree t;
    beginTree(s, free, t);
    int from = 0;           // the row last taken into the tree
    std::int64_t base = 0;  // its length
    int column = start;
    for (;;) {
        std::int64_t length = 0;
        const int nearest = relaxRows(s, tabla, t, column, from, base, length);
        if (nearest < 0 || s.value + length > most) return false;
        const int next = takeIntoTree(t, nearest, length);
        if (s.holder[next] == 0) {
            applyPath(s, t, start, next, length);
            return true;
        }
        ++t.treeCount;  // a held row: the path goes on from its column
        from = next;
        base = length;
        column = s.holder[next];
    }
}

// Takes column i and row j out of stage s, putting off the augmenting path:
// the column that held row j, if it was not column i, is left without a row
// (pending), and value is the sum of the potentials left, a lower bound (S3,
// S5).
inline void putOff(Stage& s, int i, int j) {
    if (!s.feasible) return;
    const int orphan = s.holder[j];
    s.value = restOf(s, i, j);
    s.holder[j] = 0;
    if (orphan == i) return;  // column i held row j, and only it: nothing else changes
    // Every entry, those past the last row too (0 there): a loop of fixed
    // length with no branch, which the compiler turns into vector steps.
    for (int& holder : s.holder) holder = holder == i ? 0 : holder;
    for (int n = 0; n < s.pendingCount; ++n)
        if (s.pending[n] == i) {  // column i had no row
            s.pending[n] = s.pending[--s.pendingCount];
            break;
        }
    if (orphan != 0 && s.last > i) s.pending[s.pendingCount++] = static_cast<std::int8_t>(orphan);
}

// Gives each pending column of s a row, by one augmenting path each, over the
// rows in free.  Returns whether the stage is feasible with its value at most
// most; false as soon as either is sure to fail (then s is left unfinished,
// and feasible false may mean only that it was given up on).
inline bool complete(Stage& s, const RowSet& free, const CostTable& tabla,
                     std::int64_t most = std::numeric_limits<std::int64_t>::max()) {
    while (s.feasible && s.pendingCount > 0)
        s.feasible = augment(s, free, s.pending[--s.pendingCount], tabla, most);
    return s.feasible && s.value <= most;
}

}  // namespace bound
