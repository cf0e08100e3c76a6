// bound/settle.hpp - settling a subtree: what the run without a trace works
// out of the subtree below one row before it steps in, so that it need not
// step in at all: nothing there can improve (Skip), or what the full search
// would leave there is known (Settled).  The words and letters used here are
// in the glossary of bound.hpp.
//
// Below row j of column i, with the running total withRowJ, the invariants
// of the walk to the first optimum, cited by number:
// T1. A is the first assignment, in the search's order, of the lowest total
//     O of the columns after i over the rows left; O is withRowJ plus the
//     value of the final stage of row j's node (N3).  The walk finds A column
//     by column, the rows tried in increasing order as the search tries them.
// T2. The stage s on A's way is that final stage with A's rows taken out one
//     at a time along paths of length 0 (P4), or, for the row a column holds
//     there, with no path: its potentials never change, and after each
//     column its value is the optimum of the columns after it over the rows
//     left (S5).  So the holders, free rows and held row of s at a column
//     are all that the paths of s there need.
// T3. At a column, the row that s gives it is on an optimum; a row before it
//     is, by complementary slackness, only when its pair is tight (cost =
//     u + v) and its backward path to the held row has length 0 (P2); A
//     takes the first such row.
// T4. Every row passed over at a column of A's way (tried before A's row
//     there and not on an optimum) is searched by the full search before
//     A's row, so what it holds may lower minKoltseg first; each comes with
//     a lower bound on every total below it: the dual bound (S4), which costs
//     a subtraction, raised by its backward paths (P3) where it stands in A's
//     way, lowest first.  P is the least of these bounds.
// T5. The full search is sure to reach A, whatever it finds on the way, when
//     every running total on A's way is within minKoltseg and within P as it
//     stands at that column (the proof stands beside settledWithoutVisit in
//     program/untraced.cpp).  At A's last column no row passed over can stand in the
//     way: the final stage there takes a cheapest free row (the dummies cost
//     0), so a row before it costs more, or as much and is A's.
// T6. A way that gets stuck at a column, its running total passing
//     minKoltseg or a row passed over there whose bound is below a running
//     total of the way after it, depends only on the columns from there on,
//     never on minKoltseg being higher: below each of its rows before that
//     column the way is the rest of it (the first optimum of a subtree within
//     the subtree the way starts in is its rest, the order being
//     lexicographic), and it gets stuck at the same column again.
// T7. Skip: nothing below row j totals below minKoltseg (a lower bound on
//     O past it), or every path below it passes minKoltseg on its way (a
//     clamped stage past it, S6).  Each holds for every lower minKoltseg
//     too, up to the highest that its bound turns down (skipsUpTo); Settled
//     holds for every higher one too, from the least above O and at least
//     every running total on A's way (settlesFrom, T5).  The memo of
//     subtrees (lib/memo.hpp) keeps what a subtree came to over those.
#pragma once

#include "node.hpp"

namespace bound {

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

// Whether settle should walk to the first optimum of the next subtree: for
// the first 256, and then while one walk in 64 or more settles one, or every
// 16th.  Where subtrees almost never settle (many negative costs near the
// ceiling), the walks cost most of the run and settle next to nothing.
inline bool worthWalking(const Learnt& learnt) {
    return learnt.walks < 256 || learnt.reached * 64 >= learnt.walks || learnt.walks % 16 == 0;
}

// A row passed over on the way to the first optimum (T4), with a lower bound
// on every total below it: base, the running total with the row's cost plus
// what the dual solution of the stage there says the columns after it cost
// at least, plus a lower bound on the path (exact or not).
struct PassedOver {
    int column;
    int row;
    std::int64_t base;
    std::int64_t bound;
    bool exact;
};

// What settle works with: the problem, and what it has learnt in this run.
struct Context {
    const Plan& plan;
    const CostTable& tabla;
    Learnt& learnt;
};

// The row settle weighs: row j of the node's column, the running total with
// its cost withRowJ, under the bound minKoltseg.
struct Candidate {
    int j;
    std::int64_t withRowJ;
    std::int64_t minKoltseg;
};

// The walk to A, the first optimum below row j of column i (T1 to T5), from
// row j's node, child.  Its arrays are plain data, not cleared: the walk
// writes each place before it reads it.
struct Walk {
    Walk(const Context& context, int i_, Node& child)
        : plan(context.plan), tabla(context.tabla), i(i_), s(child.final), free(child.free),
          firstPaths(child.finalPaths), firstBegun(child.finalPathsBegun) {}

    const Plan& plan;
    const CostTable& tabla;
    int i;
    Stage s;        // on A's way (T2)
    RowSet free;    // its free rows
    std::array<int, Columns + 1> wayRow{};  // the row each column of A's way holds in s (0: a dummy's)
    // At each column where a row is passed over, what the paths there need
    // (T2): the holders of s, its free rows and the row the column holds.
    std::array<std::array<int, Rows + 1>, Columns + 1> wayHolder;
    std::array<RowSet, Columns + 1> wayFree;
    std::array<int, Columns + 1> wayHeld;
    // The paths of a column are begun once a question comes, in the next
    // place of paths (place[c] is 1 more than it, 0 before), so that those
    // begun lie side by side in memory.  Those of column i+1 are the child's
    // own final paths (N5), firstPaths, left there for it.
    std::array<PathsToRow, Columns> paths;
    std::array<int, Columns + 1> place{};
    int begun = 0;
    PathsToRow& firstPaths;
    bool& firstBegun;
    std::array<PassedOver, Rows * Columns> passed;
    int passedCount = 0;
    std::int64_t lowest = 0;  // P, the least of their bounds, when there are any (T4)
    int blockedAt = 0;        // the column of the row passed over that clear found in the way

    // The paths of s at column c, begun where they were not.
    PathsToRow& pathsAt(int c) {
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
    }

    void pass(const PassedOver& p) {
        lowest = passedCount == 0 ? p.bound : std::min(lowest, p.bound);
        passed[passedCount++] = p;
    }

    // Whether no row passed over may total below running, so that the cut
    // would turn it down had that total become minKoltseg (T5): the bounds
    // that do not say so are raised by their paths, lowest first.
    bool clear(std::int64_t running) {
        while (passedCount > 0 && problem::overTheBound(running, 0, lowest)) {
            PassedOver* low = &passed[0];
            for (int n = 1; n < passedCount; ++n)
                if (passed[n].bound < low->bound) low = &passed[n];
            if (!problem::overTheBound(running, 0, low->bound)) {
                lowest = low->bound;
                break;
            }
            if (low->exact) {
                blockedAt = low->column;
                return false;
            }
            // Long enough once the bound no longer turns running down.
            const std::int64_t length =
                pathLength(s, tabla, pathsAt(low->column), wayHolder[low->column][low->row],
                           problem::leastBound(running) - low->base, low->exact);
            if (length == far)  // no assignment below it at all: it lowers nothing
                *low = passed[--passedCount];
            else
                low->bound = low->base + length;
        }
        return true;
    }

    // Finds which row each column of A's way holds in s.
    void findRows() {
        for (int n = 0; n < free.count; ++n) {
            const int r = free.list[n];
            wayRow[s.holder[r] <= s.last ? s.holder[r] : 0] = r;  // 0: a dummy's, not kept
        }
    }

    // Returns A's row at column, where the running total before it is
    // running, passing over the rows before it that are not on an optimum
    // (T3, T4) and taking it out of s; 0 when s gives the column no row.
    int rowAt(int column, std::int64_t running) {
        const int held = wayRow[column];
        if (held == 0) return 0;
        const bool last = column == s.last;
        bool kept = false;  // wayHolder[column] and the rest are kept
        for (int n = 0; n < plan.allowedCount[column] && plan.allowed[column][n] < held; ++n) {
            const int row = plan.allowed[column][n];
            if (!free.has[row]) continue;
            const int cost = tabla[row][column];
            if (last) {  // nothing after it: A's row is the first as cheap as held's (T5)
                HOZZA_CHECK(cost >= tabla[held][column], "T5 (the last column holds a cheapest row)");
                if (cost == tabla[held][column]) return takeOut(column, row, row == held);
                continue;
            }
            if (!kept) {
                wayHolder[column] = s.holder;
                wayFree[column] = free;
                wayHeld[column] = held;
                kept = true;
            }
            const std::int64_t base = running + cost + restOf(s, column, row);
            std::int64_t length = 0;
            bool exact = false;
            if (cost - s.u[column] - s.v[row] == 0) {  // tight: maybe on an optimum (T3)
                PathsToRow& here = pathsAt(column);
                length = pathLength(s, tabla, here, s.holder[row], 1, exact);
                if (exact && length == 0) {
                    takeOutAlong(s, here, column, row);
                    findRows();
                    takeRow(free, row);
                    return row;
                }
                if (length == far) continue;  // nothing complete below it
            }
            pass({column, row, base, base + length, exact});
        }
        return takeOut(column, held, true);
    }

    // Takes row r, the one column holds in s where held says so, out of s
    // with column; returns it.
    int takeOut(int column, int r, bool held) {
        takeRow(free, r);
        if (held) {  // no path: the column held the row
            s.value = restOf(s, column, r);
            s.holder[r] = 0;
        }
        return r;
    }
};

// Where the walk to A ends: A's rows for the columns from the node's on,
// and whether the full search is sure to reach A whatever it finds on the
// way (T5).  When it is not, stuckAt is the column where the way got stuck
// (T6), with A's rows up to it at least in rows; 0 when something else stood
// in the way (then rows mean nothing).
struct Way {
    bool reached = false;
    int stuckAt = 0;
    Assignment rows{};
};

// Finds A, the first assignment in the search's order of the least total of
// the columns after column i, where row j takes column i, from row j's node
// child (its final stage and free rows).  The paths at column i+1 are left
// in child's final paths (N5).
inline Way reachesFirstOptimum(const Context& context, int i, const Candidate& row, Node& child) {
    Way way;
    Walk walk(context, i, child);
    walk.findRows();
    way.rows[i] = row.j;
    std::int64_t running = row.withRowJ;
    for (int column = i + 1; column <= context.plan.columns; ++column) {
        const int r = walk.rowAt(column, running);
        if (r == 0) return way;  // not reached: s is feasible
        const bool over = problem::overTheBound(running, context.tabla[r][column], row.minKoltseg);
        running += context.tabla[r][column];
        way.rows[column] = r;
        if (over) {
            way.stuckAt = column;
            return way;
        }
        if (!walk.clear(running)) {
            way.stuckAt = walk.blockedAt;
            return way;
        }
    }
    way.reached = true;
    return way;
}

// What a row of the current column comes to, once its whole subtree is known.
enum class Verdict {
    Visit,    // the subtree must be searched
    Skip,     // nothing in it totals below minKoltseg
    Settled,  // its outcome is known: the first assignment of its lowest total
};

// What settle finds of a row: the verdict and, when Settled, the lowest
// total below it and the rows of its first assignment of that total, for
// the node's column and those after it; and the minKoltseg for which the
// verdict holds as well (T7).
struct Settlement {
    Verdict verdict = Verdict::Visit;
    std::int64_t total = 0;
    Assignment rows{};
    std::int64_t skipsUpTo = 0;    // Skip: for every minKoltseg up to this
    std::int64_t settlesFrom = 0;  // Settled: for every minKoltseg from this on
};

// The highest bound under which the cut turns down the running total
// `running` (T7): far where no running total is.
inline std::int64_t turnedDownUpTo(std::int64_t running) {
    return running >= far / 2 ? far : problem::leastBound(running) - 1;
}

// The highest bound under which nothing totalling `least` or more improves.
inline std::int64_t noImprovementUpTo(std::int64_t least) {
    return least >= far / 2 ? far : problem::leastBound(least) + problem::improvementMargin - 1;
}

// Works out the subtree below row j of node's column.  Skip when its lowest
// total is minKoltseg or more, or when a clamped stage shows that every path
// below row j passes minKoltseg on its way (T7).  Settled when the full search
// is sure to reach A, the first assignment of the lowest total in the
// search's order (T5).  Otherwise Visit, with the node of row j made in
// child (N6).  Adds to learnt what completing clamped stages and walking did.
inline Settlement settle(const Context& context, const Node& node, const Candidate& row, Node& child) {
    const CostTable& tabla = context.tabla;
    Learnt& learnt = context.learnt;
    const int j = row.j;
    Settlement settlement;
    // The stages of row j's node, made in child as makeChild makes them
    // but for paths put off: the final one first, then the clamped ones,
    // each checked as it comes, and each giving up as soon as it is sure to
    // turn row j down (T7).
    const int i = node.column;
    settlement.verdict = Verdict::Skip;
    // The clamped stages as the node has them first, each a subtraction,
    // before the final stage's shortest path (T7).
    for (int n = 0; n < node.clampedCount; ++n) {
        const StageRef& from = node.clamped[n];
        if (from.last <= i) continue;
        const StageRef ref = clampedInChild(node, from, j);
        if (!ref.feasible || problem::overTheBound(row.withRowJ, ref.value, row.minKoltseg)) {
            settlement.skipsUpTo = ref.feasible ? turnedDownUpTo(row.withRowJ + ref.value) : far;
            return settlement;
        }
    }
    beginChild(node, j, child);
    Stage& final = child.final;
    std::int64_t lower = far;
    if (!finalBelow(tabla, node, j, problem::mostImproving(row.withRowJ, row.minKoltseg), final, &lower)) {
        settlement.skipsUpTo = lower == far ? far : noImprovementUpTo(row.withRowJ + lower);
        return settlement;
    }
    // A clamped stage is made exact only where that may turn the row down,
    // going by how much doing so has raised it so far; otherwise its paths
    // stay put off, its value a lower bound, for the rows below to complete
    // where they need it.
    const std::int64_t most = problem::mostWithin(row.withRowJ, row.minKoltseg);
    for (int n = 0; n < node.clampedCount; ++n) {
        const StageRef& from = node.clamped[n];
        if (from.last <= i) continue;
        const bool kept = keptInChild(from.last, i);
        StageRef ref = clampedInChild(node, from, j);  // within most: the first loop turned down the rest
        if (!ref.exact && worthCompleting(learnt, ref.last, most - ref.value)) {
            Stage spare;
            Stage& clamped = kept ? child.own[child.ownCount] : spare;
            materialize(child, ref, clamped);
            const bool within = complete(clamped, child.free, tabla, most);
            // Given up on or infeasible, it rose past the gap at least.
            learn(learnt, ref.last, within ? clamped.value - ref.value : most - ref.value + 1, !within);
            if (!within) {  // given up on (feasible false), or finished above most: exact then
                settlement.skipsUpTo = clamped.feasible ? turnedDownUpTo(row.withRowJ + clamped.value) : row.minKoltseg;
                return settlement;
            }
            if (kept) ref = ownRef(child, child.ownCount++);
        }
        if (kept) child.clamped[child.clampedCount++] = ref;
    }
    settlement.verdict = Verdict::Visit;
    child.staged = true;
    // Row j on a way that got stuck further on (T6).
    if (i < node.stuckAt && j == node.stuckWay[i]) {  // stuckWay means nothing while stuckAt is 0
        child.stuckAt = node.stuckAt;
        child.stuckWay = node.stuckWay;
        return settlement;
    }
    const bool walk = worthWalking(learnt);
    ++learnt.walks;
    if (!walk) return settlement;
    ++learnt.walked;
    const Way way = reachesFirstOptimum(context, i, row, child);
    if (!way.reached) {
        if (way.stuckAt > 0) {
            child.stuckAt = way.stuckAt;
            child.stuckWay = way.rows;
        }
        return settlement;
    }
    ++learnt.reached;
    child.staged = false;  // no step into row j follows
    settlement.verdict = Verdict::Settled;
    settlement.total = row.withRowJ + final.value;
    settlement.rows = way.rows;
    // The least minKoltseg that O improves on and that lets every running
    // total on A's way through (T5).
    settlement.settlesFrom = problem::leastBound(settlement.total) + problem::improvementMargin;
    std::int64_t running = row.withRowJ;
    for (int column = i; column <= context.plan.columns; ++column) {
        if (column > i) running += tabla[way.rows[column]][column];
        settlement.settlesFrom = std::max(settlement.settlesFrom, problem::leastBound(running));
    }
    return settlement;
}

}  // namespace bound
