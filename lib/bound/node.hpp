// bound/node.hpp - the nodes of the search: what the run without a trace
// keeps for one column of its path, made from the node before by taking the
// row that column holds out of each stage.  The words and letters used here
// are in the glossary of bound.hpp.
//
// The invariants of node[i], for column i, cited by number:
// N1. Made, it serves column i for the rows path[1..i-1] that the
//     columns before it hold, and only for them: a step forward from column
//     i-1 unmakes it (beginChild, which settle runs for every row the search
//     steps into), and solve makes it again before column i is scanned.
//     The nodes made form a prefix 1..s of the columns.
// N2. free holds the rows 1..N that path does not, as flags and as a list in
//     increasing order (RowSet).
// N3. final is a stage of the columns i..columns (all that the search
//     visits) over free, unclamped, and exact (S5) or infeasible: restOf of
//     it is a lower bound on what the columns after i cost once a row takes
//     column i, and exact where the final stage ends at i.
// N4. clamped[0..clampedCount) are the stages that end at a column q > i
//     with a negative cost, in increasing order of q, each clamped at q (S6):
//     a lower bound on every running total up to q, exact when exact says so.
// N5. finalPaths, once begun, are the backward paths (bound/paths.hpp) of
//     final to the row that column i holds in it.
// N6. staged: made by settle for the row j of column i-1 that it lets
//     through, so that the search, which steps into a row without a trace
//     only once settle has let it through, takes it over as it is at its
//     next column; path[i-1] is j.
// N7. stuckAt > 0: the way to the first optimum below this node's row got
//     stuck at column stuckAt (bound/settle.hpp, T6), with its rows by column
//     in stuckWay; below each of its rows before stuckAt the way is the same.
//
// A node's own stages live in Bounds::pool after its parent's (nextNode): a
// node of column c keeps at most Columns - c + 1 of them.
#pragma once

#include "paths.hpp"

namespace bound {

// A clamped stage as a node holds it (N4): either one of the node's own
// (base null, own[index] holds it), or base, the stage of the node of column
// from, with the columns from from up to the node's own taken out, each with
// the row the node's path gives it, their augmenting paths put off (putOff)
// and not even applied.  putOff leaves the potentials as they are, so base's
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
// before it hold now (N1 to N7).  The stages a node holds a copy of, few
// below the first column, are kept where own points (Bounds::pool), so that
// a node is small: every page of memory the bounds touch for the first time
// costs the run a few microseconds.
struct Node {
    bool made = false;  // for the rows of path (N1)
    bool staged = false;  // made by settle for one row (N6)
    int column = 0;
    RowSet free{};  // the rows that the earlier columns do not hold
    // path[c]: the row that column c holds, for the columns before this one
    // (path[column - 1] is the row that the column before holds).
    std::array<std::int8_t, Columns + 1> path;
    int clampedCount = 0;
    int ownCount = 0;
    // A way stuck below this node's row (N7; stuckAt 0: nothing known).
    int stuckAt = 0;
    Assignment stuckWay;
    // The backward paths of final (N5): begun by the first row that needs
    // them, taken further by each as far as it needs.
    mutable bool finalPathsBegun = false;
    Stage final;  // plain data, not cleared (N3)
    std::array<StageRef, Columns> clamped;  // the first clampedCount (N4)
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
inline std::int64_t restOfClamped(const Node& node, const StageRef& ref, int column, int j) {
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
    std::uint64_t walked = 0;  // the walks taken, for what the bounds' work has cost
    std::uint64_t reached = 0;
};

// Everything the run without a trace keeps: node[i] serves column i as long
// as the columns before it keep their rows.
struct Bounds {
    bool planned = false;
    Plan plan;
    Learnt learnt;
    std::array<Node, Columns + 2> node;
    // The nodes' own stages, those of node[c+1] after those of node[c]
    // (nextNode).  A node of column c keeps a clamped stage only if it ends
    // after c (N4): at most Columns - c of them, 190 in all along the
    // search's columns.  Plain data, not cleared: only the places used are
    // ever touched.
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
inline Plan makePlan(int N, int M, const CostTable& tabla) {
    Plan plan;
    plan.rows = N;
    plan.columns = std::max(M, 1);
    std::array<bool, Columns + 2> negative{};
    for (int r = 1; r <= N; ++r)
        for (int c = 1; c <= plan.columns; ++c)
            if (tabla[r][c] < 0) negative[c] = true;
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

// Makes the first column's node, for all rows free: the columns are added one
// at a time, and after column k the assignment is optimal for columns 1..k, so
// that each stage is taken as the columns reach its last and completed with
// dummies that hold the rows left over, at potential 0 (the rows' v are 0).
inline void makeRoot(const Plan& plan, const CostTable& tabla, Node& node) {
    node.made = true;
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
        // The dummies come last and hold the rows left over at potential 0,
        // which S7 keeps for every row no column has held.
        for (int r = 1; r <= plan.rows && s.feasible; ++r)
            if (s.holder[r] == 0) HOZZA_CHECK(s.v[r] == 0, "S7 (a row no column has held keeps v = 0)");
    }
    node.final = s;
    node.final.last = plan.columns;
    square(node.final);
}

// Whether a clamped stage of a node for column i that ends at last is kept in
// the node of column i+1: one that ends at column i+1 bounds nothing there
// (N4), as the running total before that column's cost is known there.
inline bool keptInChild(int last, int i) {
    return last > i + 1;
}

// Returns the clamped stage ref of parent's for the node of the column after
// parent's, where row j takes parent's column: the same stage with that
// column and row j put off too.  While no path is put off, the holders of
// the rows still free are base's, so the stage stays exact exactly when
// parent's column holds row j there.
inline StageRef clampedInChild(const Node& parent, const StageRef& ref, int j) {
    const Stage& base = baseOf(parent, ref);
    StageRef out = ref;
    if (ref.base == nullptr) {
        out.base = &base;
        out.from = parent.column;
    }
    if (!ref.feasible) return out;
    out.value = restOfClamped(parent, ref, parent.column, j);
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
    child.made = false;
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
// out meaning nothing, as soon as either is sure to fail.  The column that
// held j takes over along the shortest path to the row that i held
// (PathsToRow, shared by all the rows of the node), and the potentials are
// moved by how much shorter than that path each column's own is, no more
// than its length: that keeps every pair at or above its potentials, the
// path's pairs and the held ones tight, and the sum the new optimum.  Where
// it returns false, lower (where given) is a lower bound on the stage's
// value, or far where it is infeasible.
inline bool finalBelow(const CostTable& tabla, const Node& parent, int j, std::int64_t most, Stage& out,
                       std::int64_t* lower = nullptr) {
    std::int64_t unused = 0;
    std::int64_t& least = lower != nullptr ? *lower : unused;
    const int i = parent.column;
    const Stage& from = parent.final;
    const int k = from.holder[j];
    if (!from.feasible || from.last <= i || k == i) {  // no path to find
        out = from;
        putOff(out, i, j);
        least = out.feasible ? out.value : far;
        return out.feasible && out.value <= most;
    }
    const std::int64_t dual = restOf(from, i, j);
    least = dual;
    if (dual > most) return false;
    PathsToRow& paths = parent.finalPaths;
    HOZZA_CHECK(!parent.finalPathsBegun || from.holder[paths.target] == i, "N5 (the final paths lead to the row i holds)");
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
    // No limit when most is the largest value (makeChild): most - dual + 1
    // would not fit.
    const std::int64_t enough = most == far ? far : most - dual + 1;
    const std::int64_t length = pathLength(from, tabla, paths, k, enough, exact);
    least = length == far ? far : dual + length;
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
inline void makeChild(const Plan& plan, const CostTable& tabla, const Node& parent, int j, Node& child) {
    const int i = parent.column;
    beginChild(parent, j, child);
    child.made = true;
    for (int n = 0; n < parent.clampedCount; ++n) {
        const StageRef& from = parent.clamped[n];
        if (!keptInChild(from.last, i)) continue;
        const StageRef ref = clampedInChild(parent, from, j);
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
    if (!finalBelow(tabla, parent, j, far, final)) {
        final = Stage{};  // no assignment of the columns left at all
        final.last = plan.columns;
    }
}

// Checks N1 to N4 for node, made for the rows X gives the columns before its
// own: under HOZZA_CHECKS only.
inline void checkNode([[maybe_unused]] const Node& node, [[maybe_unused]] const Assignment& X,
                      [[maybe_unused]] const CostTable& tabla) {
#ifdef HOZZA_CHECKS
    HOZZA_CHECK(node.made, "N1 (the node is made)");
    std::array<bool, Rows + 1> held{};
    for (int c = 1; c < node.column; ++c) {
        HOZZA_CHECK(node.path[c] == X[c], "N1 (the node serves the rows the columns before it hold)");
        held[static_cast<std::size_t>(X[c])] = true;
    }
    int listed = 0;
    for (int r = 1; r < static_cast<int>(held.size()); ++r) {
        if (!node.free.has[r]) continue;
        HOZZA_CHECK(!held[static_cast<std::size_t>(r)], "N2 (a free row is not held)");
        HOZZA_CHECK(listed < node.free.count && node.free.list[listed] == r, "N2 (the list of free rows)");
        ++listed;
    }
    HOZZA_CHECK(listed == node.free.count, "N2 (the list of free rows)");
    if (node.final.feasible) {
        HOZZA_CHECK(node.final.pendingCount == 0 && node.final.clamp == Clamp::None, "N3 (the final stage is exact)");
        checkStage(node.final, node.free, node.column, tabla);
    }
    for (int n = 0; n < node.clampedCount; ++n) {
        HOZZA_CHECK(n == 0 || node.clamped[n - 1].last < node.clamped[n].last, "N4 (clamped stages in order)");
        if (node.clamped[n].base == nullptr) checkStage(node.own[node.clamped[n].index], node.free, node.column, tabla);
    }
#endif
}

// Makes bounds.node[i] (and those of the columns before it that are not made
// yet) for the rows that X gives to columns 1..i-1 (N1).  The first call
// plans the problem.
inline void makeNodes(const CostTable& tabla, int N, int M, const Assignment& X, int i, Bounds& bounds) {
    if (!bounds.planned) {
        bounds.planned = true;
        bounds.plan = makePlan(N, M, tabla);
    }
    // The nodes that are made form a prefix 1..s: a step forward unmakes
    // only the next column's.
    int first = i;
    while (first > 1 && !bounds.node[first - 1].made) --first;
    for (int c = first; c <= i; ++c) {
        if (c == 1) {
            bounds.node[1].own = bounds.pool.data();
            makeRoot(bounds.plan, tabla, bounds.node[1]);
        } else if (c == i && bounds.node[c].staged) {
            bounds.node[c].made = true;  // settle made it for this row (N6)
            bounds.node[c].staged = false;
        } else {
            makeChild(bounds.plan, tabla, bounds.node[c - 1], X[c - 1], nextNode(bounds, c - 1));
        }
        checkNode(bounds.node[c], X, tabla);
    }
}

}  // namespace bound
