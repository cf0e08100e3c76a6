// The bounds that the run without a trace consults (bound.hpp), held against
// brute force at every node of the search tree of many small problems: each
// stage's value must be the exact optimum of what it covers (a lower bound on
// it while some of its augmenting paths are put off), each bound for a row
// must be at most the true optimum below that row, and what settle says of a
// row must be what the full search would find below it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../lib/bound.hpp"
#include "problems.hpp"

namespace {

using problem::CostTable;

struct Problem {
    int n = 0;
    int m = 0;
    CostTable tabla{};
};

// The cheapest way to give the columns from..last distinct free rows, with
// stage's clamp at its last column; nullopt when there is none.
std::optional<std::int64_t> cheapest(const Problem& p, const bound::Stage& stage, int from,
                                     std::vector<bool>& free) {
    if (from > stage.last) return 0;
    std::optional<std::int64_t> best;
    for (int r = 1; r <= p.n; ++r) {
        const int raw = p.tabla[r][from];
        if (!free[r] || raw == 0) continue;
        free[r] = false;
        auto rest = cheapest(p, stage, from + 1, free);
        free[r] = true;
        if (rest && (!best || bound::costIn(stage, from, raw) + *rest < *best))
            best = bound::costIn(stage, from, raw) + *rest;
    }
    return best;
}

// The full search below a row, from running total `running` at column
// `from`: rows in increasing order, a row turned down when the running total
// with its cost passes minKoltseg (the cut, lib/problem.hpp), an assignment
// taken when its total is below it (minKoltseg then becomes its total, and
// taken its rows).
void fullSearch(const Problem& p, int columns, int from, std::vector<bool>& free, std::int64_t running,
                std::vector<int>& rows, std::int64_t& minKoltseg, std::vector<int>& taken) {
    if (from > columns) {
        if (running < minKoltseg) {
            minKoltseg = running;
            taken = rows;
        }
        return;
    }
    for (int r = 1; r <= p.n; ++r) {
        const int cost = p.tabla[r][from];
        if (!free[r] || cost == 0 || problem::overTheBound(running, cost, minKoltseg)) continue;
        free[r] = false;
        rows.push_back(r);
        fullSearch(p, columns, from + 1, free, running + cost, rows, minKoltseg, taken);
        rows.pop_back();
        free[r] = true;
    }
}

// Every assignment of the columns from..columns to free rows, in the search's
// order, with its total and whether every running total on its way, starting
// at running, stays within limit.
struct Leaf {
    std::int64_t total;
    std::int64_t highest;  // the highest running total on the way
    std::vector<int> rows;
};

void leaves(const Problem& p, int columns, int from, std::vector<bool>& free, std::int64_t running,
            std::int64_t highest, std::vector<int>& rows, std::vector<Leaf>& out) {
    if (from > columns) {
        out.push_back({running, highest, rows});
        return;
    }
    for (int r = 1; r <= p.n; ++r) {
        if (!free[r] || p.tabla[r][from] == 0) continue;
        free[r] = false;
        rows.push_back(r);
        const std::int64_t next = running + p.tabla[r][from];
        leaves(p, columns, from + 1, free, next, std::max(highest, next), rows, out);
        rows.pop_back();
        free[r] = true;
    }
}

// A random problem of the property test's kinds (problems.hpp), at most 7 x 7
// for the brute force at every node: ties, costs of either sign, negative
// costs in the last columns, and ties with a few negative.
Problem randomProblem(std::mt19937& rng, int kind) {
    static const char* const names[] = {"ties", "negative", "negative in the last columns", "ties, a few negative"};
    const problems::Kind* chosen = &problems::kinds[0];
    for (const problems::Kind& k : problems::kinds)
        if (std::string(k.name) == names[kind % 4]) chosen = &k;
    const problems::Problem made = problems::randomProblem(rng, *chosen, 7);
    Problem p;
    p.n = made.n;
    p.m = made.m;
    for (int r = 1; r <= p.n; ++r)
        for (int c = 1; c <= p.m; ++c) p.tabla[r][c] = made.cost[r][c];
    return p;
}

// A node with a store of its own for the stages it holds a copy of, as the
// search's nodes have theirs in the pool; a copy gets a store of its own too.
struct OwnNode {
    bound::Node node;
    std::vector<bound::Stage> stages = std::vector<bound::Stage>(problem::Columns);
    OwnNode() { node.own = stages.data(); }
    OwnNode(const OwnNode&) = delete;
    OwnNode& operator=(const OwnNode& other) {
        node = other.node;
        stages = other.stages;
        node.own = stages.data();
        return *this;
    }
};

// The stages of node, each as a stage of its own, the final one last.  A
// clamped one that the node does not hold a copy of is its base with the
// columns since put off, and what the node keeps of it must agree with that.
std::vector<bound::Stage> stagesOf(const bound::Node& node) {
    std::vector<bound::Stage> stages;
    for (int n = 0; n < node.clampedCount; ++n) {
        const bound::StageRef& ref = node.clamped[n];
        bound::Stage stage{};
        bound::materialize(node, ref, stage);
        EXPECT_EQ(ref.last, stage.last);
        EXPECT_EQ(ref.feasible, stage.feasible) << "stage ending at " << stage.last;
        if (stage.feasible) {
            EXPECT_EQ(ref.value, stage.value) << "stage ending at " << stage.last;
            if (ref.exact) {
                EXPECT_EQ(stage.pendingCount, 0) << "stage ending at " << stage.last;
            }
        }
        stages.push_back(stage);
    }
    stages.push_back(node.final);
    return stages;
}

// Checks the node for `column` below the rows in `taken`, then each child.
class NodeChecks {
public:
    // putOff: settle as if completing clamped stages had never paid, so that
    // it completes them only where their bound is at the point of turning a
    // row down, and nodes below have stages with paths put off.
    NodeChecks(const Problem& p, std::mt19937& rng, bool putOff) : p_(p), rng_(rng) {
        plan_ = bound::makePlan(p.n, p.m, p.tabla);
        if (putOff) learnt_.made.fill(1000);
    }

    void run() {
        OwnNode root;
        bound::makeRoot(plan_, p_.tabla, root.node);
        std::vector<int> taken;
        visit(root.node, taken, 0);
    }

private:
    void visit(const bound::Node& node, std::vector<int>& taken, std::int64_t running) {
        const int i = node.column;
        std::vector<bool> free(p_.n + 1, false);
        for (int r = 1; r <= p_.n; ++r) free[r] = node.free.has[r];
        // The list is the flags' rows, in increasing order.
        std::vector<int> listed(node.free.list.begin(), node.free.list.begin() + node.free.count);
        std::vector<int> flagged;
        for (int r = 1; r <= p_.n; ++r)
            if (free[r]) flagged.push_back(r);
        ASSERT_EQ(listed, flagged);
        SCOPED_TRACE("column " + std::to_string(i) + " below " + describe(taken));

        // Every stage is exact, the final one always; one with paths put
        // off is a lower bound.
        ASSERT_EQ(node.final.pendingCount, 0);
        const std::vector<bound::Stage> stages = stagesOf(node);
        for (const bound::Stage& stage : stages) {
            auto best = cheapest(p_, stage, i, free);
            if (stage.pendingCount > 0) {
                if (best && stage.feasible) {
                    ASSERT_LE(stage.value, *best) << "stage ending at " << stage.last;
                }
                ASSERT_TRUE(stage.feasible || !best) << "stage ending at " << stage.last;
                continue;
            }
            ASSERT_EQ(stage.feasible, best.has_value()) << "stage ending at " << stage.last;
            if (best) {
                ASSERT_EQ(stage.value, *best) << "stage ending at " << stage.last;
            }
        }
        if (i > plan_.columns) return;
        for (const bound::Stage& stage : stages) checkPaths(stage, i, free);

        for (int j = 1; j <= p_.n; ++j) {
            const int cost = p_.tabla[j][i];
            if (!free[j] || cost == 0) continue;
            free[j] = false;
            // Each stage's bound for row j is at most the true optimum below it.
            for (const bound::Stage& stage : stages) {
                if (!stage.feasible || stage.last <= i) continue;
                auto below = cheapest(p_, stage, i + 1, free);
                if (below) {
                    ASSERT_LE(bound::restOf(stage, i, j), *below) << "row " << j << ", stage ending at " << stage.last;
                }
            }
            OwnNode child;
            bool staged = false;
            checkSettle(node, j, running + cost, free, child, staged);
            free[j] = true;

            // Below row j with the node settle made for it, where it made
            // one, as the search steps into it: its clamped stages may have
            // paths put off.
            if (i < plan_.columns) {
                if (!staged) bound::makeChild(plan_, p_.tabla, node, j, child.node);
                taken.push_back(j);
                visit(child.node, taken, running + cost);
                taken.pop_back();
            }
        }
    }

    // The shortest paths of an exact stage at column i to the row that i
    // holds: for every other row r that may take i, the optimum of the stage
    // without i and r is its potentials less those of i and r plus the path
    // from r's column, none when there is no path; a question that asks for
    // less gets a lower bound of at least that much; and along a path of
    // length 0, taking i and r out leaves an optimal assignment with its
    // dual.
    void checkPaths(const bound::Stage& stage, int i, std::vector<bool>& free) {
        using bound::far;
        if (!stage.feasible || stage.pendingCount > 0 || stage.last <= i) return;
        int target = 0;
        for (int r = 1; r <= p_.n; ++r)
            if (free[r] && stage.holder[r] == i) target = r;
        ASSERT_NE(target, 0);
        bound::RowSet stageFree{};
        for (int r = 1; r <= p_.n; ++r)
            if (free[r]) {
                stageFree.has[r] = true;
                stageFree.list[stageFree.count++] = static_cast<std::int8_t>(r);
            }
        bound::PathsToRow paths;
        bound::beginPaths(stage, stageFree, target, p_.tabla, paths);
        for (int r = 1; r <= p_.n; ++r) {
            if (!free[r] || r == target || p_.tabla[r][i] == 0) continue;
            SCOPED_TRACE("paths at column " + std::to_string(i) + " for row " + std::to_string(r));
            free[r] = false;
            const auto best = cheapest(p_, stage, i + 1, free);
            free[r] = true;
            const int k = stage.holder[r];
            const std::int64_t dual = stage.value - stage.u[i] - stage.v[r];
            // Half the questions ask only whether the path is at least 1, 2
            // or 5 long first, on copies of the search so far.
            bool exact = false;
            bound::PathsToRow asked = paths;
            for (std::int64_t enough : {1, 2, 5}) {
                const std::int64_t length = bound::pathLength(stage, p_.tabla, asked, k, enough, exact);
                if (exact) break;
                ASSERT_GE(length, enough);
                if (best) {
                    ASSERT_LE(dual + length, *best);
                }
            }
            if (r % 2 == 0) paths = asked;
            const std::int64_t length = bound::pathLength(stage, p_.tabla, paths, k, far, exact);
            ASSERT_TRUE(exact);
            ASSERT_EQ(length != far, best.has_value());
            if (!best) continue;
            ASSERT_EQ(dual + length, *best);
            if (length != 0) continue;
            bound::Stage after = stage;
            bound::takeOutAlong(after, paths, i, r);
            ASSERT_EQ(after.value, *best);
            // Every column left (those of the stage but i) holds one free
            // row other than r, at a tight pair, and no pair is below its
            // potentials.
            std::vector<int> columns;
            for (int y = 1; y <= p_.n; ++y)
                if (free[y] && stage.holder[y] != i) columns.push_back(stage.holder[y]);
            std::vector<int> rowsOf(bound::Ids, 0);  // by column, the free rows it holds
            for (int y = 1; y <= p_.n; ++y) {
                if (!free[y] || y == r) continue;
                const int c = after.holder[y];
                ASSERT_NE(std::find(columns.begin(), columns.end(), c), columns.end()) << "row " << y;
                ++rowsOf[c];
                std::int64_t cost = 0;
                ASSERT_TRUE(bound::pairCost(after, p_.tabla, y, c, cost));
                ASSERT_EQ(cost, after.u[c] + after.v[y]) << "row " << y;
                for (int other : columns)
                    if (bound::pairCost(after, p_.tabla, y, other, cost)) {
                        ASSERT_GE(cost, after.u[other] + after.v[y]) << "row " << y << ", column " << other;
                    }
            }
            for (int c : columns) ASSERT_EQ(rowsOf[c], 1) << "column " << c;
        }
    }

    // What settle says of row j, for a few values of minKoltseg around the
    // optimum below it, against the assignments below row j.  Says in made
    // whether the last of them gave row j's node to visit, in staged.
    void checkSettle(const bound::Node& node, int j, std::int64_t withRowJ, std::vector<bool>& free,
                     OwnNode& staged, bool& made) {
        std::vector<Leaf> below;
        std::vector<int> rows;
        leaves(p_, plan_.columns, node.column + 1, free, withRowJ, withRowJ, rows, below);
        std::int64_t lowest = below.empty() ? 0 : below.front().total;
        for (const Leaf& l : below) lowest = std::min(lowest, l.total);
        for (int shift : {-1, 0, 1, 3, std::uniform_int_distribution<int>(4, 40)(rng_)}) {
            const std::int64_t minKoltseg = lowest + shift;
            OwnNode child;
            const bound::Settlement settlement =
                bound::settle({plan_, p_.tabla, learnt_}, node, {j, withRowJ, minKoltseg}, child.node);
            const bound::Verdict verdict = settlement.verdict;
            const std::int64_t total = settlement.total;
            const problem::Assignment& settled = settlement.rows;
            // What settle made of row j's node is what makeChild makes, but
            // for a clamped stage with paths put off, whose value is lower.
            made = verdict == bound::Verdict::Visit;
            if (made) {
                OwnNode exact;
                bound::makeChild(plan_, p_.tabla, node, j, exact.node);
                ASSERT_TRUE(child.node.staged);
                const std::vector<bound::Stage> gotStages = stagesOf(child.node);
                const std::vector<bound::Stage> wantStages = stagesOf(exact.node);
                ASSERT_EQ(gotStages.size(), wantStages.size());
                for (std::size_t s = 0; s < wantStages.size(); ++s) {
                    const bound::Stage& got = gotStages[s];
                    const bound::Stage& want = wantStages[s];
                    if (got.pendingCount > 0) {
                        ASSERT_LT(s + 1, wantStages.size());
                        ASSERT_TRUE(got.feasible);
                        if (want.feasible) {
                            ASSERT_LE(got.value, want.value) << s;
                        }
                        continue;
                    }
                    ASSERT_EQ(got.feasible, want.feasible) << s;
                    if (want.feasible) {
                        ASSERT_EQ(got.value, want.value) << s;
                        ASSERT_EQ(got.holder, want.holder) << s;
                        ASSERT_EQ(got.u, want.u) << s;
                        ASSERT_EQ(got.v, want.v) << s;
                    }
                }
                staged = child;
            }
            // An assignment the full search could reach and take: below
            // minKoltseg, every running total passing the cut under it.
            bool improvable = false;
            for (const Leaf& l : below)
                improvable |= l.total < minKoltseg && !problem::overTheBound(l.highest, 0, minKoltseg);
            SCOPED_TRACE("row " + std::to_string(j) + ", minKoltseg " + std::to_string(minKoltseg));
            if (verdict == bound::Verdict::Skip) {
                ASSERT_FALSE(improvable);
            } else if (verdict == bound::Verdict::Settled) {
                // What the full search leaves below row j is what settle said.
                ASSERT_FALSE(below.empty());
                ASSERT_LT(lowest, minKoltseg);
                ASSERT_EQ(total, lowest);
                ASSERT_EQ(settled[node.column], j);
                // So it is for every minKoltseg above the total and at least
                // the highest running total on the way.  (This test asks
                // about rows that the bound would turn down, too: withRowJ
                // may pass minKoltseg.)
                std::int64_t running = withRowJ, highest = withRowJ;
                for (int c = node.column + 1; c <= plan_.columns; ++c) {
                    running += p_.tabla[settled[c]][c];
                    highest = std::max(highest, running);
                }
                ASSERT_EQ(running, total);
                ASSERT_TRUE(highest == withRowJ || !problem::overTheBound(highest, 0, minKoltseg));
                for (std::int64_t from : {minKoltseg, std::max(total + 1, problem::leastBound(highest)), minKoltseg + 1000}) {
                    std::int64_t left = from;
                    std::vector<int> path, taken;
                    fullSearch(p_, plan_.columns, node.column + 1, free, withRowJ, path, left, taken);
                    ASSERT_EQ(left, total) << from;
                    for (std::size_t k = 0; k < taken.size(); ++k)
                        ASSERT_EQ(settled[node.column + 1 + static_cast<int>(k)], taken[k]) << from;
                }
            } else {
                // Visit: there is something to find, and it cannot be settled.
                ASSERT_FALSE(below.empty());
                ASSERT_LT(lowest, minKoltseg);
            }
        }
    }

    std::string describe(const std::vector<int>& taken) const {
        std::string text = "rows";
        for (int r : taken) text += " " + std::to_string(r);
        return text;
    }

    const Problem& p_;
    std::mt19937& rng_;
    bound::Plan plan_;
    bound::Learnt learnt_;
};

std::string inputOf(const Problem& p) {
    std::string text = std::to_string(p.n) + " " + std::to_string(p.m) + "\n";
    for (int r = 1; r <= p.n; ++r)
        for (int c = 1; c <= p.m; ++c) text += std::to_string(p.tabla[r][c]) + (c == p.m ? "\n" : " ");
    return text;
}

class Bounds : public testing::TestWithParam<int> {};

TEST_P(Bounds, AgreeWithBruteForce) {
    std::mt19937 rng(7000 + GetParam());
    for (int round = 0; round < 250; ++round) {
        const Problem p = randomProblem(rng, round % 4);
        SCOPED_TRACE("problem (table by rows):\n" + inputOf(p));
        NodeChecks(p, rng, round % 8 >= 4).run();
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Bounds, testing::Range(0, 4));

// The stages follow the negative costs: one ends at each column from the
// second on that has one, clamped there, and the final one is unclamped.
TEST(Plan, StagesEndAtColumnsWithANegativeCost) {
    Problem p;
    p.n = 2;
    p.m = 4;
    p.tabla[1] = {0, -1, 2, 3, 4};
    p.tabla[2] = {0, 1, 2, -3, -4};
    const bound::Plan plan = bound::makePlan(p.n, p.m, p.tabla);
    ASSERT_EQ(plan.stageCount, 3);
    EXPECT_EQ(plan.lasts[0], 3);
    EXPECT_EQ(plan.lasts[1], 4);
    EXPECT_EQ(plan.lasts[2], 4);
    OwnNode root;
    bound::makeRoot(plan, p.tabla, root.node);
    const std::vector<bound::Stage> stages = stagesOf(root.node);
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_EQ(stages[0].clamp, bound::Clamp::AtZero);
    EXPECT_EQ(stages[1].clamp, bound::Clamp::AtZeroAndStrict);
    EXPECT_EQ(stages[2].clamp, bound::Clamp::None);

    p.n = 1;
    p.m = 6;
    p.tabla[1] = {0, 1, -1, -1, 1, -1, -1};
    const bound::Plan last = bound::makePlan(p.n, p.m, p.tabla);
    ASSERT_EQ(last.stageCount, 5);
    EXPECT_EQ(last.lasts[0], 2);
    EXPECT_EQ(last.lasts[1], 3);
    EXPECT_EQ(last.lasts[2], 5);
    EXPECT_EQ(last.lasts[3], 6);

    p.n = 2;
    p.m = 4;
    p.tabla[1] = {0, 1, 2, 3, 4};
    p.tabla[2][3] = 3;
    p.tabla[2][4] = 4;
    const bound::Plan positive = bound::makePlan(p.n, p.m, p.tabla);
    EXPECT_EQ(positive.stageCount, 1);
}

}  // namespace

// Taking column 1 and row 2 out of a stage where the only way to give the
// columns left a row each runs through every column: 2 takes row 3, 3 takes
// row 4 and 4 takes row 1, the one column 1 held; every cost is 1 and every
// pair tight.
TEST(Paths, TakingOutFollowsTheWholePath) {
    problem::CostTable tabla{};
    for (int k = 1; k <= 4; ++k) tabla[k][k] = 1;
    tabla[2][1] = tabla[3][2] = tabla[4][3] = tabla[1][4] = 1;
    bound::Stage stage{};
    stage.last = 4;
    stage.feasible = true;
    stage.value = 4;
    for (int k = 1; k <= 4; ++k) {
        stage.holder[k] = k;
        stage.u[k] = 1;
    }
    bound::RowSet free{};
    bound::allRows(free, 4);
    bound::PathsToRow paths;
    bound::beginPaths(stage, free, 1, tabla, paths);
    bool exact = false;
    EXPECT_EQ(bound::pathLength(stage, tabla, paths, 2, std::numeric_limits<std::int64_t>::max(), exact), 0);
    EXPECT_TRUE(exact);
    bound::takeOutAlong(stage, paths, 1, 2);
    EXPECT_EQ(stage.value, 3);
    EXPECT_EQ(stage.holder[1], 4);
    EXPECT_EQ(stage.holder[2], 0);
    EXPECT_EQ(stage.holder[3], 2);
    EXPECT_EQ(stage.holder[4], 3);
}

// With a negative cost in every column, each node keeps a clamped stage for
// every column after its own: the most there can be.  Their own stages, one
// for each at most, all fit in the pool, nodes of the deepest path together.
TEST(Pool, TheDeepestPathFitsIn) {
    problem::CostTable tabla{};
    for (int r = 1; r <= problem::Rows; ++r)
        for (int c = 1; c <= problem::Columns; ++c) tabla[r][c] = -1 - (r * c) % 7;
    auto bounds = std::make_unique<bound::Bounds>();
    problem::Assignment X{};
    int clamped = 0;  // the clamped stages of the nodes so far, each one place at most
    for (int i = 1; i <= problem::Columns; ++i) {
        bound::makeNodes(tabla, problem::Rows, problem::Columns, X, i, *bounds);
        const bound::Node& node = bounds->node[i];
        ASSERT_LE(node.ownCount, node.clampedCount);
        clamped += node.clampedCount;
        X[i] = i;
    }
    EXPECT_EQ(bounds->plan.stageCount, problem::Columns);  // 19 clamped and the final one
    EXPECT_LE(clamped, static_cast<int>(bounds->pool.size()));
    const bound::Node& last = bounds->node[problem::Columns];
    EXPECT_LE(last.own + last.ownCount, bounds->pool.data() + bounds->pool.size());
}
