// bound.hpp - what the run without a trace consults to turn down rows that
// cannot change its result: lower bounds on what the columns after the
// current one can still cost, all of them and up to a given column.
//
// Nothing here reads or writes a stream, and nothing decides: the search
// (main.cpp) asks, and the tests hold every bound against brute force.
//
// The bounds come from optimal assignments, made by shortest augmenting
// paths (the Hungarian method) and kept with their dual solution: a potential
// u[c] for each column and v[r] for each row, never more than the cost of a
// pair together and equal to it where the column holds the row.  For any
// columns and rows taken out, the sum of the potentials that are left is no
// more than any assignment of what is left costs (weak duality): that is how
// one subtraction bounds what the columns after the current one cost once a
// given row takes it.
//
// Every value is 64-bit and at most a few times 20 * 2^31 in size.  The one
// "infinite" value, the length of a path not found yet inside augment, is
// only ever compared, never added to.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "trace_format.hpp"

namespace bound {

constexpr int Rows = traceformat::MaxRows;
constexpr int Columns = traceformat::MaxColumns;
// [row][column], 0 meaning not allowed; column 0 and row 0 are not costs.
using Table = std::array<std::array<int, Columns + 1>, Rows + 1>;
// [column]: the row it holds, 0 for none.
using Assignment = std::array<int, Columns + 1>;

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

// A stage is made square with dummy columns that cost 0 for every row, as many
// as there are free rows to spare, so that every free row is held by some
// column and the dual needs no sign condition on the rows.  They are numbered
// on from the stage's last column: a column after it is a dummy.  There are
// never more columns, real and dummy, than rows or real columns, so Ids
// numbers are enough for all of them.
constexpr int Ids = std::max(Rows, Columns) + 1;
static_assert(Ids <= 127, "Stage::pending holds column numbers as int8_t");

// How a stage counts the costs of its last column.  Over a path, the larger
// of the running totals before and after column q is the running total before
// it plus the cost at q if that is positive, plus 0 if it is negative: with
// the costs at q clamped so, a stage that ends at q bounds the running total
// at the column before q too.  The final column's clamp adds 1 to a positive
// cost besides: an assignment changes the result only if its total is below
// minKoltseg and the running total before a negative last cost is within it,
// that is, exactly when this clamped total is within minKoltseg.
enum class Clamp { None, AtZero, AtZeroAndStrict };

// The cost of the pair (r, column) as stage s counts it; raw is its cost in
// the table, not 0.
inline std::int64_t costIn(const struct Stage& s, int column, int raw);

// An optimal assignment of the columns first..last (first is the column the
// Node is for) and the dummies to the free rows, with its dual.  Plain data
// with no initializers, so that scratch stages cost nothing until written:
// `Stage s{}` is the empty one.
struct Stage {
    int last;
    Clamp clamp;             // how the costs of column last count
    bool feasible;           // the columns first..last can be given distinct free rows
    std::int64_t value;      // the sum of all potentials: the optimal cost
    std::array<int, Rows + 1> holder;  // holder[r]: the column holding row r (0: none)
    std::array<std::int64_t, Ids> u;
    std::array<std::int64_t, Rows + 1> v;
    // Columns left without a row, their augmenting paths put off (putOff):
    // until complete gives them rows, value is only a lower bound on the
    // optimum, as the sum of a dual solution's potentials always is.
    int pendingCount;
    std::array<std::int8_t, Columns + 1> pending;  // column numbers, dummies included
};

inline std::int64_t costIn(const Stage& s, int column, int raw) {
    if (s.clamp == Clamp::None || column != s.last) return raw;
    if (raw < 0) return 0;
    return s.clamp == Clamp::AtZeroAndStrict ? std::int64_t{raw} + 1 : raw;
}

// The shortest augmenting paths, in reduced costs, from the columns of an
// exact stage s (one with no path pending) at its column c to target, the
// row that c holds there.  Take out c and a row r whose column k is not c:
// k is left without a row and target without a column, and the optimum of
// what is left is s.value - u[c] - v[r] plus the length of the shortest path
// from k to target (the potentials left are a dual solution, and the path
// makes it tight again).  So one search answers for every row of column c.
// It runs backwards from target, a column at a time in increasing length
// (Dijkstra's method), and only as far as a question needs.  The shortest
// path from k never goes through row r, which would lead back to k.
struct PathsToRow {
    int target;
    std::array<std::int64_t, Ids> length;  // exact for the columns done, far for the others
    // Rows and columns as bytes, so that the walk's paths for every column
    // take little memory.
    std::array<std::int8_t, Ids> nextRow;  // for the columns done: the row the path takes
    std::array<std::int8_t, Ids> rowOf;    // the row each column holds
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

// A clamped stage as a node holds it: either one of the node's own (base
// null, own[index] holds it), or base, the stage of the node of column from,
// with the columns from from up to the node's own taken out, each with the
// row the node's path gives it, their augmenting paths put off (putOff) and
// not even applied.  putOff leaves the potentials as they are, so base's
// potentials and the value, kept here, are the whole bound: most clamped
// stages are never completed below an ancestor that made them exact, and
// copying each for every row that settle weighs was much of the run's time.
// materialize applies the putOffs where a stage is to be completed.
struct StageRef {
    const Stage* base;
    std::int64_t value;  // as putOff leaves it: a lower bound, exact when exact
    int last;
    int from;
    int index;
    bool feasible;
    bool exact;  // no path put off: value is the optimum
};

// What the search consults at one column, for the rows that the columns
// before it hold now: the clamped stages in increasing order of last, each
// ending at a column that has a negative cost, clamped there (a bound on the
// running total just before it, which that negative cost takes lower), and
// the final one, unclamped, which reaches the last column and is always
// exact.  A clamped stage with paths put off is a lower bound.  The stages
// a node holds a copy of, few below the first column, are kept where own
// points (Bounds::pool), so that a node is small: every page of memory the
// bounds touch for the first time costs the run a few microseconds.
struct Node {
    bool solved = false;
    // Made by settle for the row it could not settle, which the search steps
    // into next: taken over as it is rather than made again.
    bool staged = false;
    int column = 0;
    RowSet free{};  // the rows that the earlier columns do not hold
    // path[c]: the row that column c holds, for the columns before this one
    // (path[column - 1] is the row that the column before holds).
    std::array<std::int8_t, Columns + 1> path;
    int clampedCount = 0;
    int ownCount = 0;
    // Set by settle when the way to the first optimum below this node's row
    // got stuck at column stuckAt (reachesFirstOptimum): that way's rows, by
    // column, in stuckWay.  Below each of its rows before stuckAt the way is
    // the same, and gets stuck there again (0: nothing known).
    int stuckAt = 0;
    Assignment stuckWay;
    // The paths of the final stage to the row this column holds in it, for
    // every row that settle or solveChild take out with it (finalBelow):
    // begun by the first, taken further by each as far as it needs.
    mutable bool finalPathsBegun = false;
    Stage final;  // plain data, not cleared
    std::array<StageRef, Columns> clamped;  // the first clampedCount
    mutable PathsToRow finalPaths;
    // The node's own stages, the first ownCount: room for one for each of
    // its clamped stages, given by whoever makes the node.
    Stage* own = nullptr;
};

// The stage that ref's bound is taken with: ref's own or its base.
inline const Stage& baseOf(const Node& node, const StageRef& ref) {
    return ref.base != nullptr ? *ref.base : node.own[ref.index];
}

// Returns the least that the columns after `column` up to the last of the
// clamped stage ref of node cost when row j takes `column`, as restOf does
// for a stage.
inline std::int64_t restOf(const Node& node, const StageRef& ref, int column, int j) {
    if (ref.last <= column) return 0;
    const Stage& base = baseOf(node, ref);
    return ref.value - base.u[column] - base.v[j];
}

// Returns the ref of own stage index of node, which is complete or infeasible.
inline StageRef ownRef(const Node& node, int index) {
    const Stage& s = node.own[index];
    return {nullptr, s.value, s.last, node.column, index, s.feasible, s.pendingCount == 0};
}

// What holds for the whole problem, worked out once.
struct Plan {
    int rows = 0;         // N, which may be 0 or negative: no row then
    int columns = 0;      // the columns the search visits: M, or 1 when M is 0
    bool noNegative = true;
    int stageCount = 0;
    std::array<int, Columns + 1> lasts{};  // the last column of each stage, all but the final one clamped
    // allowed[c]: the rows with a cost for column c, in increasing order,
    // allowedCount[c] of them.
    std::array<std::array<std::int8_t, Rows>, Columns + 1> allowed{};
    std::array<int, Columns + 1> allowedCount{};
};

// What settle has seen, in this run, of completing each clamped stage (by
// its last column): how often (made), how often that turned the row down
// (fired) and how much it raised the stage's bound, on average (gain).  It
// decides only which bounds are made exact, never a result.
//
// Likewise, how often settle has walked to a subtree's first optimum
// (walks) and how often that settled the subtree (reached): a walk that is
// not taken leaves the subtree to be searched, which changes only the time.
struct Learnt {
    std::array<int, Columns + 1> made{};
    std::array<int, Columns + 1> fired{};
    std::array<std::int64_t, Columns + 1> gain{};
    std::uint64_t walks = 0;
    std::uint64_t reached = 0;
};

// Whether settle should walk to the first optimum of the next subtree: for
// the first 256, and then while one walk in 64 or more settles one, or every
// 16th.  Where subtrees almost never settle (many negative costs near the
// ceiling), the walks cost most of the run and settle next to nothing.
inline bool worthWalking(const Learnt& learnt) {
    return learnt.walks < 256 || learnt.reached * 64 >= learnt.walks || learnt.walks % 16 == 0;
}

// Everything the run without a trace keeps: node[i] serves column i as long
// as the columns before it keep their rows.
struct Bounds {
    bool planned = false;
    Plan plan;
    // When the search runs without a trace from its start and no cost is
    // negative, it also turns down every row that cannot lead to the
    // optimum, the root's value (reason 3 of cannotImprove in main.cpp).
    bool aimed = false;
    std::int64_t optimum = 0;
    Learnt learnt;
    std::array<Node, Columns + 2> node;
    // The nodes' own stages, those of node[c+1] after those of node[c]
    // (nextNode).  A node of column c keeps a clamped stage only if it ends
    // after c or at the last column, and no stage ends at column 1: at most
    // Columns - c + 1 of them, and Columns - 1 at the root, 209 in all along
    // the search's columns.  Plain data, not cleared: only the places used
    // are ever touched.
    std::array<Stage, Columns * (Columns + 1) / 2> pool;
};

// Returns the node of the column after i's, with its own stages to go after
// those of node i in the pool.
inline Node& nextNode(Bounds& bounds, int i) {
    Node& child = bounds.node[i + 1];
    child.own = bounds.node[i].own + bounds.node[i].ownCount;
    return child;
}

// Returns the plan of a problem: its rows and columns, whether some cost is
// negative, and the stages.
inline Plan makePlan(int N, int M, const Table& tabla) {
    Plan plan;
    plan.rows = N;
    plan.columns = std::max(M, 1);
    std::array<bool, Columns + 2> negative{};
    for (int r = 1; r <= N; ++r)
        for (int c = 1; c <= plan.columns; ++c)
            if (tabla[r][c] < 0) negative[c] = true;
    for (int c = 1; c <= plan.columns; ++c) plan.noNegative = plan.noNegative && !negative[c];
    for (int c = 1; c <= plan.columns; ++c)
        for (int r = 1; r <= N; ++r)
            if (tabla[r][c] != 0) plan.allowed[c][plan.allowedCount[c]++] = static_cast<std::int8_t>(r);
    // A running total can only fall at a column that has a negative cost;
    // elsewhere the bound on the running total at the next such column, or
    // on the total, is at least as strong.  Column 1 is left out: before it
    // the running total is 0.  Every such column gets its stage: keeping only
    // those near the end costs less where every column has a negative cost,
    // but lets other problems take a thousand times longer.
    for (int q = 2; q <= plan.columns; ++q)
        if (negative[q]) plan.lasts[plan.stageCount++] = q;
    plan.lasts[plan.stageCount++] = plan.columns;
    return plan;
}

// Returns the least that the columns after `column` up to the stage's last
// cost when row j takes `column`: the potentials of the stage less those of
// column and row j.  0 when the stage ends at `column`.
inline std::int64_t restOf(const Stage& s, int column, int j) {
    return s.last > column ? s.value - s.u[column] - s.v[j] : 0;
}

// Gives column start a free row that no column holds, along a shortest path
// of reduced costs, with the rows held by other columns passed on along it;
// keeps u and v a dual solution that is tight on every held pair, and value
// the sum of all potentials.  Rows that no column held keep v = 0 and no v
// ever rises, so that the assignment of the columns so far is optimal even
// before the dummies come.  Returns false when no such row can be reached:
// then the columns cannot all be given rows.  Also returns false, leaving s
// unfinished, as soon as value is sure to end above most: the lengths of the
// paths it finds only grow.
inline bool augment(Stage& s, const RowSet& free, int start, const Table& tabla,
                    std::int64_t most = std::numeric_limits<std::int64_t>::max()) {
    // The tree of shortest paths grows from column start one row at a time.
    // The free rows not in it yet are kept side by side with what the scan
    // reads, at their place n: row[n], its potential v, the length dist of
    // the shortest path to it found so far and via, the row whose column
    // that path comes through (0: column start itself).  Lengths are in
    // reduced costs of the potentials as they were on entry: those change
    // only once the path is found, by how far short of it each row of the
    // tree stayed.  A row that no path reaches yet has the length `far`,
    // only ever compared, never added to.
    constexpr std::int64_t far = std::numeric_limits<std::int64_t>::max();
    std::array<int, Rows> row;
    std::array<std::int64_t, Rows> v;
    std::array<std::int64_t, Rows> dist;
    std::array<int, Rows> via;
    int outsideCount = free.count;
    for (int n = 0; n < outsideCount; ++n) {
        const int r = free.list[n];
        row[n] = r;
        v[n] = s.v[r];
        dist[n] = far;
        via[n] = 0;  // read by the masked update before any path reaches the row
    }
    // The rows taken into the tree, with their lengths and via.
    std::array<int, Rows> tree;
    std::array<std::int64_t, Rows> treeDist;
    std::array<int, Rows + 1> treeVia;  // by row
    int treeCount = 0;
    int from = 0;           // the row last added to the tree
    std::int64_t base = 0;  // its length
    int column = start;
    for (;;) {
        // Paths through column: base + cost - u[column] - v[r] to row r;
        // the nearest row reached, the first of them in this order, is
        // found in the same pass.
        const std::int64_t offset = base - s.u[column];
        int nearest = -1;
        std::int64_t nearestDist = far;
        // Selects and masks rather than branches, as in relaxFrom: which rows
        // have a cost and which get nearer follow no pattern.
        auto relax = [&](int n, std::int64_t cost, bool allowed) {
            const std::int64_t mask = -static_cast<std::int64_t>(allowed);  // all ones or 0
            const std::int64_t d = ((offset + cost - v[n]) & mask) | (far & ~mask);
            const std::int64_t before = dist[n];
            dist[n] = std::min(d, before);
            via[n] ^= (via[n] ^ from) & -static_cast<int>(d < before);
            const bool nearer = dist[n] < nearestDist;
            nearest = nearer ? n : nearest;
            nearestDist = nearer ? dist[n] : nearestDist;
        };
        if (column > s.last) {  // a dummy
            for (int n = 0; n < outsideCount; ++n) relax(n, 0, true);
        } else if (column == s.last && s.clamp != Clamp::None) {
            // costIn at the clamped column: a negative cost counts 0, a
            // positive one itself, plus 1 where the clamp is strict.
            const int strict = s.clamp == Clamp::AtZeroAndStrict;
            for (int n = 0; n < outsideCount; ++n) {
                const int raw = tabla[row[n]][column];
                relax(n, std::max<std::int64_t>(raw, 0) + (strict & (raw > 0)), raw != 0);
            }
        } else {
            for (int n = 0; n < outsideCount; ++n) {
                const int raw = tabla[row[n]][column];
                relax(n, raw, raw != 0);
            }
        }
        if (nearest < 0 || s.value + nearestDist > most) return false;
        const int next = row[nearest];
        treeVia[next] = via[nearest];
        --outsideCount;
        row[nearest] = row[outsideCount];
        v[nearest] = v[outsideCount];
        dist[nearest] = dist[outsideCount];
        via[nearest] = via[outsideCount];
        if (s.holder[next] != 0) {
            tree[treeCount] = next;
            treeDist[treeCount] = nearestDist;
            ++treeCount;
            from = next;
            base = nearestDist;
            column = s.holder[next];
            continue;
        }
        // A row that no column holds, at distance length.  Raising each
        // column of the tree and lowering the row it holds by how much
        // shorter than length that row's path is keeps every held pair
        // tight and makes the path's pairs tight too; the sum gains length,
        // as the tree has one column more than rows.
        const std::int64_t length = nearestDist;
        s.value += length;
        s.u[start] += length;
        for (int n = 0; n < treeCount; ++n) {
            const int r = tree[n];
            s.u[s.holder[r]] += length - treeDist[n];
            s.v[r] -= length - treeDist[n];
        }
        // Pass the rows on along the path, each column on it taking the next row.
        for (int r = next; r != 0; r = treeVia[r]) s.holder[r] = treeVia[r] == 0 ? start : s.holder[treeVia[r]];
        return true;
    }
}

// Makes the first column's node, for all rows free: the columns are added one
// at a time, and after column k the assignment is optimal for columns 1..k, so
// that each stage is taken as the columns reach its last and completed with
// dummies that hold the rows left over, at potential 0 (the rows' v are 0).
inline void solveRoot(const Plan& plan, const Table& tabla, Node& node) {
    node.solved = true;
    node.staged = false;
    node.column = 1;
    allRows(node.free, plan.rows);
    node.path.fill(0);
    node.clampedCount = 0;
    node.ownCount = 0;
    node.stuckAt = 0;
    node.finalPathsBegun = false;
    // Adds the dummies that make stage square, holding the rows left over.
    auto square = [&](Stage& stage) {
        int dummy = stage.last;
        for (int r = 1; r <= plan.rows && stage.feasible; ++r)
            if (stage.holder[r] == 0) stage.holder[r] = ++dummy;
    };
    Stage s{};
    s.feasible = true;
    s.last = plan.columns;  // so that no column of the problem counts as a dummy
    for (int c = 1, next = 0; c <= plan.columns; ++c) {
        // A clamped stage that ends at c branches off before c is added.
        for (; next + 1 < plan.stageCount && plan.lasts[next] == c; ++next) {
            Stage& stage = node.own[node.ownCount];
            stage = s;
            stage.last = c;
            stage.clamp = c == plan.columns ? Clamp::AtZeroAndStrict : Clamp::AtZero;
            stage.feasible = stage.feasible && augment(stage, node.free, c, tabla);
            square(stage);
            node.clamped[node.clampedCount++] = ownRef(node, node.ownCount++);
        }
        s.feasible = s.feasible && augment(s, node.free, c, tabla);
    }
    node.final = s;
    node.final.last = plan.columns;
    square(node.final);
}

// Takes column i and row j out of stage s, putting off the augmenting path:
// the column that held row j, if it was not column i, is left without a row
// (pending), and value is the sum of the potentials left, a lower bound.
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
// most; false as soon as either is sure to fail (then s is left unfinished).
inline bool complete(Stage& s, const RowSet& free, const Table& tabla,
                     std::int64_t most = std::numeric_limits<std::int64_t>::max()) {
    while (s.feasible && s.pendingCount > 0)
        s.feasible = augment(s, free, s.pending[--s.pendingCount], tabla, most);
    return s.feasible && s.value <= most;
}

// The cost of the pair (row, column) as stage s counts it, and whether the
// row may take the column at all: dummies cost 0 for every row.
inline bool pairCost(const Stage& s, const Table& tabla, int row, int column, std::int64_t& cost) {
    if (column > s.last) {  // a dummy
        cost = 0;
        return true;
    }
    const int raw = tabla[row][column];
    if (raw == 0) return false;
    cost = costIn(s, column, raw);
    return true;
}

// Starts the paths of stage s, whose free rows are free, to target, with the
// rows held as holder says (s's own holders or, in the walk to a first
// optimum, those it had at a column passed).
inline void beginPaths(const Stage& s, const std::array<int, Rows + 1>& holder, const RowSet& free,
                       int target, const Table& tabla, PathsToRow& paths) {
    constexpr std::int64_t far = std::numeric_limits<std::int64_t>::max();
    paths.openCount = 0;
    paths.nearest = 0;
    paths.target = target;
    for (int n = 0; n < free.count; ++n) {
        const int r = free.list[n];
        if (r == paths.target) continue;
        const int k = holder[r];
        paths.rowOf[k] = static_cast<std::int8_t>(r);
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
inline void beginPaths(const Stage& s, const RowSet& free, int target, const Table& tabla,
                       PathsToRow& paths) {
    beginPaths(s, s.holder, free, target, tabla, paths);
}

// Lets every column not done yet take row y, at the length offset plus the
// pair's reduced cost without y's potential, where that is shorter than
// what it had, and finds the nearest of them again (the first, on a tie).
// Selects rather than branches: which columns have a cost for y, which are
// dummies and which get shorter follow no pattern a branch predictor could
// learn, and a mispredicted branch costs more than the whole step.
inline void relaxFrom(const Stage& s, const Table& tabla, PathsToRow& paths, int y, std::int64_t offset) {
    static_assert(Ids <= Columns + 1, "a dummy's number must index the table's row");
    constexpr std::int64_t far = std::numeric_limits<std::int64_t>::max();
    const auto& costs = tabla[y];
    const int last = s.last;  // held in a register: the byte stores below may alias s
    int nearest = 0;
    std::int64_t nearestLength = far;
    auto relax = [&](int n, std::int64_t cost, bool allowed) {
        const std::int64_t mask = -static_cast<std::int64_t>(allowed);  // all ones or 0
        const std::int64_t reached = ((offset + cost - paths.openU[n]) & mask) | (far & ~mask);
        const std::int64_t before = paths.openLength[n];
        const std::int64_t length = std::min(reached, before);
        paths.openLength[n] = length;
        // The row the path takes, selected by arithmetic: a select that
        // reads like one is compiled back into a branch.
        const int next = paths.openNext[n];
        paths.openNext[n] = static_cast<std::int8_t>(next + (y - next) * (reached < before));
        const bool nearer = length < nearestLength;
        nearest = nearer ? n : nearest;
        nearestLength = nearer ? length : nearestLength;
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
    paths.nearest = nearest;
}

// Returns the length of the shortest path from column k of stage s to the
// paths' target, with exact true; or, with exact false, a lower bound on it
// of at least enough, when that is all that is asked.  A column with no path
// gets the length `far`, exact.
inline std::int64_t pathLength(const Stage& s, const Table& tabla, PathsToRow& paths, int k,
                               std::int64_t enough, bool& exact) {
    constexpr std::int64_t far = std::numeric_limits<std::int64_t>::max();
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
        const int y = paths.rowOf[m];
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

// Whether completing a clamped stage that ends at `last`, gap below turning
// the row down, is worth its augmenting paths: for its first three
// completions (to learn how much they raise it), for a stage whose completion
// turns a row down one time in twenty or more, and otherwise where the gap is
// within what completing it has raised it by, on average.
inline bool worthCompleting(const Learnt& learnt, int last, std::int64_t gap) {
    return learnt.made[last] < 3 || 20 * learnt.fired[last] >= learnt.made[last] || gap <= learnt.gain[last];
}

// Counts a completion of the stage that ends at last that raised its bound
// by raised, and whether it turned the row down.
inline void learn(Learnt& learnt, int last, std::int64_t raised, bool fired) {
    learnt.fired[last] += fired;
    const int n = std::min(++learnt.made[last], 16);
    learnt.gain[last] += (raised - learnt.gain[last]) / n;
}

// Whether a clamped stage of a node for column i that ends at last is kept in
// the node of column i+1: one that ends at column i+1 bounds nothing there,
// unless it ends at the last column.
inline bool keptInChild(const Plan& plan, int last, int i) {
    return last > i + 1 || last == plan.columns;
}

// Returns the clamped stage ref of parent's for the node of the column after
// parent's, where row j takes parent's column: the same stage with that
// column and row j put off too.  While no path is put off, the holders of
// the rows still free are base's, so the stage stays exact exactly when
// parent's column holds row j there.
inline StageRef below(const Node& parent, const StageRef& ref, int j) {
    const Stage& base = baseOf(parent, ref);
    StageRef out = ref;
    if (ref.base == nullptr) {
        out.base = &base;
        out.from = parent.column;
    }
    if (!ref.feasible) return out;
    out.value = restOf(parent, ref, parent.column, j);
    out.exact = ref.exact && base.holder[j] == parent.column;
    return out;
}

// Writes into out the clamped stage ref of node as a stage of its own: its
// base with the columns from ref.from up to the node's put off, as putOff
// would have left it had it been applied at each of them.
inline void materialize(const Node& node, const StageRef& ref, Stage& out) {
    out = baseOf(node, ref);
    if (ref.base == nullptr) return;
    for (int c = ref.from; c < node.column; ++c) putOff(out, c, node.path[c]);
}

// Sets up the node of the column after parent's, where row j takes parent's
// column, with no stage made yet.
inline void beginChild(const Node& parent, int j, Node& child) {
    child.solved = false;
    child.staged = false;
    child.column = parent.column + 1;
    child.free = parent.free;
    takeRow(child.free, j);
    child.path = parent.path;
    child.path[parent.column] = static_cast<std::int8_t>(j);
    child.clampedCount = 0;
    child.ownCount = 0;
    child.stuckAt = 0;
    child.finalPathsBegun = false;
}

// Makes in out the final stage of the node of the column after parent's,
// where row j takes parent's column i: the parent's final stage without i and
// j.  Returns whether it is feasible with its value at most most; false, with
// out meaning nothing, as soon as either is sure to fail, and then lower is
// a lower bound on that value above most (far: no assignment at all).  The column that
// held j takes over along the shortest path to the row that i held
// (PathsToRow, shared by all the rows of the node), and the potentials are
// moved by how much shorter than that path each column's own is, no more
// than its length: that keeps every pair at or above its potentials, the
// path's pairs and the held ones tight, and the sum the new optimum.
inline bool finalBelow(const Table& tabla, const Node& parent, int j, std::int64_t most,
                       Stage& out, std::int64_t& lower) {
    constexpr std::int64_t far = std::numeric_limits<std::int64_t>::max();
    const int i = parent.column;
    const Stage& from = parent.final;
    const int k = from.holder[j];
    if (!from.feasible || from.last <= i || k == i) {  // no path to find
        out = from;
        putOff(out, i, j);
        lower = out.feasible ? out.value : far;
        return out.feasible && out.value <= most;
    }
    const std::int64_t dual = restOf(from, i, j);
    lower = dual;
    if (dual > most) return false;
    PathsToRow& paths = parent.finalPaths;
    if (!parent.finalPathsBegun) {
        int target = 0;
        for (int n = 0; n < parent.free.count; ++n) {
            const int r = parent.free.list[n];
            target = from.holder[r] == i ? r : target;
        }
        beginPaths(from, parent.free, target, tabla, paths);
        parent.finalPathsBegun = true;
    }
    bool exact = false;
    // No limit when most is the largest value (solveChild): most - dual + 1
    // would not fit.
    const std::int64_t enough = most == far ? far : most - dual + 1;
    const std::int64_t length = pathLength(from, tabla, paths, k, enough, exact);
    lower = length == far ? far : dual + length;
    if (!exact || length == far || dual + length > most) return false;
    out = from;
    // A column not done yet has the length far (beginPaths), and j's column
    // has the path's own length: neither moves.
    for (int n = 0; n < parent.free.count; ++n) {
        const int r = parent.free.list[n];
        if (r == paths.target) continue;
        const int column = from.holder[r];
        const std::int64_t shorter = std::max<std::int64_t>(length - paths.length[column], 0);
        out.u[column] -= shorter;
        out.v[r] += shorter;
    }
    out.v[paths.target] += length;
    takeOutAlong(out, paths, i, j);
    out.value = dual + length;  // takeOutAlong left dual; the moved potentials add the length
    return true;
}

// Makes the node of the column after parent's, where row j takes parent's
// column: each stage loses that column and row j, the clamped ones put off
// (below) and completed where that leaves a path put off, and the final one
// by finalBelow.  Stages that end at the new column are
// left out, as they bound nothing there, except the final one.
inline void solveChild(const Plan& plan, const Table& tabla, const Node& parent, int j, Node& child) {
    const int i = parent.column;
    beginChild(parent, j, child);
    child.solved = true;
    for (int n = 0; n < parent.clampedCount; ++n) {
        const StageRef& from = parent.clamped[n];
        if (!keptInChild(plan, from.last, i)) continue;
        const StageRef ref = below(parent, from, j);
        if (ref.exact || !ref.feasible) {  // nothing to complete
            child.clamped[child.clampedCount++] = ref;
            continue;
        }
        Stage& s = child.own[child.ownCount];
        materialize(child, ref, s);
        complete(s, child.free, tabla);
        child.clamped[child.clampedCount++] = ownRef(child, child.ownCount++);
    }
    Stage& final = child.final;
    std::int64_t lower = 0;
    if (!finalBelow(tabla, parent, j, std::numeric_limits<std::int64_t>::max(), final, lower)) {
        final = Stage{};  // no assignment of the columns left at all
        final.last = plan.columns;
    }
}


// A row passed over on the way to the first optimum, with a lower bound on
// every total below it: base, the running total with the row's cost plus
// what the dual solution of the stage there says the columns after it cost
// at least, plus a lower bound on the path (exact or not).
struct PassedOver {
    int column;
    int row;
    std::int64_t base;
    std::int64_t bound;
    bool exact;
};

// Finds A, the first assignment in the search's order of the least total of
// the columns after column i, where row j takes column i with the running
// total withRowJ, and final is the stage of column i+1 for those rows (free).
// Returns whether the full search is sure to reach A whatever it finds on
// the way: every running total on A's way is within minKoltseg and within P,
// the lowest total of what the search can meet before A below row j.  Writes
// A's rows for columns i.. into rows.  When it returns false, stuckAt is the
// column where the way got stuck, with A's rows up to it at least in rows:
// the column where A's running total passed minKoltseg, or that of the row
// passed over whose optimum is below a running total of A's way after it.
// Both depend only on the columns from stuckAt on, never on minKoltseg
// being higher.  stuckAt is 0 when something else stood in the way (then
// rows mean nothing).
//
// A is found column by column: at each, the rows are tried in increasing
// order, and a row belongs to A when its cost and the optimum of the columns
// after it make up the optimum left.  Only a row whose pair is tight (cost =
// u + v) can, by complementary slackness, and only when its path to the row
// the column holds has length 0 (PathsToRow).  Every row passed over at a
// column of A's way is searched before A's row there, so P is the least of
// their bounds: the dual bound, which costs a subtraction, raised by the
// paths where it stands in A's way, lowest first.
//
// The paths at column i+1 are those of final to the row that i+1 holds,
// which the node of row j asks for its own rows (finalBelow) if the search
// steps into it: they are taken as far as this walk needs in firstPaths,
// begun where firstBegun says so, and left there for it.
inline bool reachesFirstOptimum(const Plan& plan, const Table& tabla, const Stage& final,
                                const RowSet& childFree, int i, int j,
                                std::int64_t withRowJ, std::int64_t minKoltseg, Assignment& rows,
                                std::int64_t& highest, int& stuckAt, PathsToRow& firstPaths,
                                bool& firstBegun) {
    constexpr std::int64_t far = std::numeric_limits<std::int64_t>::max();
    stuckAt = 0;
    // The stage s on A's way (below) changes only in who holds what and in
    // its value, never in its potentials.  So wayHolder[c], wayFree[c] and
    // wayHeld[c], its holders at column c of A's way, its free rows and the
    // row c holds there, kept where a row is passed over, are all that the
    // paths of s at column c need.  The paths of a column are begun once a
    // question comes, in the next place of paths (place[c] is 1 more than
    // it, 0 before), so that those begun lie side by side in memory.
    std::array<std::array<int, Rows + 1>, Columns + 1> wayHolder;
    std::array<RowSet, Columns + 1> wayFree;
    std::array<int, Columns + 1> wayHeld;
    std::array<PathsToRow, Columns> paths;
    std::array<int, Columns + 1> place{};
    int begun = 0;
    Stage s = final;
    auto pathsAt = [&](int c) -> PathsToRow& {
        if (c == i + 1) {
            if (!firstBegun) beginPaths(s, wayHolder[c], wayFree[c], wayHeld[c], tabla, firstPaths);
            firstBegun = true;
            return firstPaths;
        }
        if (place[c] == 0) {
            place[c] = ++begun;
            beginPaths(s, wayHolder[c], wayFree[c], wayHeld[c], tabla, paths[begun - 1]);
        }
        return paths[place[c] - 1];
    };
    std::array<PassedOver, Rows * Columns> passed;
    int passedCount = 0;
    std::int64_t lowest = 0;  // the least of their bounds, when there are any
    auto pass = [&](const PassedOver& p) {
        lowest = passedCount == 0 ? p.bound : std::min(lowest, p.bound);
        passed[passedCount++] = p;
    };
    // Whether no row passed over may total below running: the bounds that
    // do not say so are raised by their paths, lowest first.
    int blockedAt = 0;  // the column of the row passed over that clear found in the way
    auto clear = [&](std::int64_t running) {
        while (passedCount > 0 && lowest < running) {
            PassedOver* low = &passed[0];
            for (int n = 1; n < passedCount; ++n)
                if (passed[n].bound < low->bound) low = &passed[n];
            if (low->bound >= running) {
                lowest = low->bound;
                break;
            }
            if (low->exact) {
                blockedAt = low->column;
                return false;
            }
            const std::int64_t length =
                pathLength(s, tabla, pathsAt(low->column), wayHolder[low->column][low->row],
                           running - low->base, low->exact);
            if (length == far)  // no assignment below it at all: it lowers nothing
                *low = passed[--passedCount];
            else
                low->bound = low->base + length;
        }
        return true;
    };
    RowSet free = childFree;
    // rowOf[c]: the row that column c holds in s, for the columns of A's way.
    std::array<int, Columns + 1> rowOf{};
    auto findRows = [&] {
        for (int n = 0; n < free.count; ++n) {
            const int r = free.list[n];
            rowOf[s.holder[r] <= s.last ? s.holder[r] : 0] = r;  // 0: a dummy's, not kept
        }
    };
    findRows();
    rows[i] = j;
    std::int64_t running = withRowJ;
    highest = running;
    for (int column = i + 1; column <= plan.columns; ++column) {
        // The row that column holds in s is on an optimum; a row before it
        // is only when its pair is tight and its path there has length 0.
        const int held = rowOf[column];
        if (held == 0) return false;  // not reached: s is feasible
        const bool last = column == s.last;  // nothing after it: every bound is exact
        bool kept = false;  // wayHolder[column] and the rest are kept
        int r = held;  // A's row here, once the rows before held are through
        for (int n = 0; n < plan.allowedCount[column] && plan.allowed[column][n] < held; ++n) {
            const int row = plan.allowed[column][n];
            if (!free.has[row]) continue;
            const int cost = tabla[row][column];
            // Searched before A's row here if not on an optimum, so what it
            // holds may lower minKoltseg first.
            const std::int64_t before = running + cost;
            if (last) {
                if (cost == tabla[held][column]) {
                    r = row;
                    break;
                }
                pass({column, row, before, before, true});
                continue;
            }
            if (!kept) {
                wayHolder[column] = s.holder;
                wayFree[column] = free;
                wayHeld[column] = held;
                kept = true;
            }
            const std::int64_t base = before + restOf(s, column, row);
            std::int64_t length = 0;
            bool exact = false;
            if (cost - s.u[column] - s.v[row] == 0) {
                PathsToRow& here = pathsAt(column);
                length = pathLength(s, tabla, here, s.holder[row], 1, exact);
                if (exact && length == 0) {
                    takeOutAlong(s, here, column, row);
                    findRows();
                    r = row;
                    break;
                }
                if (length == far) continue;  // nothing complete below it
            }
            pass({column, row, base, base + length, exact});
        }
        takeRow(free, r);
        if (r == held) {  // taken out with no path: the column held the row
            s.value = restOf(s, column, r);
            s.holder[r] = 0;
        }
        running += tabla[r][column];
        rows[column] = r;
        highest = std::max(highest, running);
        if (running > minKoltseg) {
            stuckAt = column;
            return false;
        }
        if (!clear(running)) {
            stuckAt = blockedAt;
            return false;
        }
    }
    return true;
}

// What a row of the current column comes to, once its whole subtree is known.
enum class Verdict {
    Visit,    // the subtree must be searched
    Skip,     // nothing in it totals below minKoltseg
    Settled,  // its outcome is known: the first assignment of its lowest total
};

// Works out the subtree below row j of node's column, whose running total with
// row j is withRowJ.  Returns Skip when its lowest total is minKoltseg or
// more, or when a clamped stage shows that every path below row j passes
// minKoltseg on its way, with the highest minKoltseg for which what it
// found shows that in noOpUpTo (at least minKoltseg; far for every one).  Returns Settled, with that total in total and the
// assignment's rows for the node's column and those after it in rows, when
// the full search is sure to reach A, the first assignment of that total in
// the search's order (reachesFirstOptimum), with the highest running total
// on its way in highest; otherwise Visit, with the node of row j made in
// child.  Adds to learnt what completing clamped stages did.
inline Verdict settle(const Plan& plan, const Table& tabla, const Node& node, int j,
                      std::int64_t withRowJ, std::int64_t minKoltseg, std::int64_t& total,
                      std::int64_t& highest, std::int64_t& noOpUpTo, Assignment& rows, Node& child,
                      Learnt& learnt) {
    constexpr std::int64_t far = std::numeric_limits<std::int64_t>::max();
    // The stages of row j's node, made in child as solveChild makes them
    // but for paths put off: the final one first, then the clamped ones,
    // each checked as it comes.
    const int i = node.column;
    beginChild(node, j, child);
    Stage& final = child.final;
    // Each gives up as soon as it is sure to turn row j down.  Nothing below
    // row j totals below minKoltseg as long as minKoltseg is at most
    // withRowJ plus a lower bound on the optimum there; every path below it
    // passes minKoltseg before a negative cost as long as minKoltseg is
    // below withRowJ plus a lower bound on a clamped stage.
    std::int64_t lower = 0;
    if (!finalBelow(tabla, node, j, minKoltseg - withRowJ - 1, final, lower)) {
        noOpUpTo = lower == far ? far : withRowJ + lower;
        return Verdict::Skip;
    }
    // The clamped stages for row j: when one of them is above minKoltseg,
    // every path below row j is turned down on the bound.  A stage is made
    // exact only where that may turn the row down, going by how much doing
    // so has raised it so far; otherwise its paths stay put off, its value a
    // lower bound, for the rows below to complete where they need it.
    const std::int64_t most = minKoltseg - withRowJ;
    for (int n = 0; n < node.clampedCount; ++n) {
        const StageRef& from = node.clamped[n];
        if (from.last <= i) continue;
        const bool kept = keptInChild(plan, from.last, i);
        StageRef ref = below(node, from, j);
        if (!ref.feasible || ref.value > most) {
            noOpUpTo = ref.feasible ? withRowJ + ref.value - 1 : far;
            return Verdict::Skip;
        }
        if (!ref.exact && worthCompleting(learnt, ref.last, most - ref.value)) {
            Stage spare;
            Stage& clamped = kept ? child.own[child.ownCount] : spare;
            materialize(child, ref, clamped);
            const bool within = complete(clamped, child.free, tabla, most);
            // Given up on or infeasible, it rose past the gap at least.
            learn(learnt, ref.last, within ? clamped.value - ref.value : most - ref.value + 1, !within);
            if (!within) {  // given up on (feasible false) or finished above most: exact then
                noOpUpTo = clamped.feasible ? withRowJ + clamped.value - 1 : minKoltseg;
                return Verdict::Skip;
            }
            if (kept) ref = ownRef(child, child.ownCount++);
        }
        if (kept) child.clamped[child.clampedCount++] = ref;
    }
    child.staged = true;
    // Row j on the way remembered in node, which got stuck at a later
    // column: the way below row j is the rest of it (the first optimum of a
    // subtree within the subtree the way starts in is its rest, as the order
    // is lexicographic), with the same running totals and the same rows
    // passed over from there on, so it gets stuck there again: passing
    // minKoltseg, now no higher, or meeting the same row in its way.
    if (i < node.stuckAt && j == node.stuckWay[i]) {  // stuckWay means nothing while stuckAt is 0
        child.stuckAt = node.stuckAt;
        child.stuckWay = node.stuckWay;
        return Verdict::Visit;
    }
    const bool walk = worthWalking(learnt);
    ++learnt.walks;
    if (!walk) return Verdict::Visit;
    int stuckAt = 0;
    if (!reachesFirstOptimum(plan, tabla, final, child.free, i, j, withRowJ, minKoltseg, rows, highest,
                             stuckAt, child.finalPaths, child.finalPathsBegun)) {
        if (stuckAt > 0) {
            child.stuckAt = stuckAt;
            child.stuckWay = rows;
        }
        return Verdict::Visit;
    }
    total = withRowJ + final.value;
    ++learnt.reached;
    child.staged = false;  // no step into row j follows
    return Verdict::Settled;
}

// Makes bounds.node[i] (and those of the columns before it that are not made
// yet) for the rows that X gives to columns 1..i-1.  The first call plans the
// problem; when it comes before the search has taken a step (atStart), it
// also decides whether the search aims at the optimum.
inline void solve(const Table& tabla, int N, int M, const Assignment& X, int i, bool atStart,
                  Bounds& bounds) {
    if (!bounds.planned) {
        bounds.planned = true;
        bounds.plan = makePlan(N, M, tabla);
    }
    // The nodes that are made form a prefix 1..s: a step forward unmakes
    // only the next column's.
    int first = i;
    while (first > 1 && !bounds.node[first - 1].solved) --first;
    for (int c = first; c <= i; ++c) {
        if (c == 1) {
            bounds.node[1].own = bounds.pool.data();
            solveRoot(bounds.plan, tabla, bounds.node[1]);
            const Stage& total = bounds.node[1].final;
            bounds.aimed = atStart && bounds.plan.noNegative && total.feasible;
            bounds.optimum = total.value;
        } else if (c == i && bounds.node[c].staged && bounds.node[c].path[c - 1] == X[c - 1]) {
            bounds.node[c].solved = true;  // settle made it for this row
            bounds.node[c].staged = false;
        } else {
            solveChild(bounds.plan, tabla, bounds.node[c - 1], X[c - 1], nextNode(bounds, c - 1));
        }
    }
}

}  // namespace bound
