// The run without a trace against the traced search at 14 to 20 rows, where
// its shortcuts act: the bounds, and the table of the least slack each row
// set needs (lib/need.hpp) with its pieces (lib/pieces.hpp), which the
// program makes once the bounds have cost what it would and the test build
// hozzarendeles-table-first at once; and the bounds with the memo of their
// subtrees (lib/memo.hpp) alone, from the first step, in
// hozzarendeles-memo-first.  The
// reference is the traced search's result, by a plain recursion written
// here: the rows of each column in increasing order, a row taken when it
// has a cost, is free and the cut (lib/problem.hpp) lets the running total
// with it pass under the best total so far, a complete assignment kept when
// it is below that.  A problem whose
// full search passes a few million steps is left out; each shard must
// compare most of its problems.  Chains, whose full search makes one
// improvement after another, are held to it up to 12 rows and beyond that
// to the table's run without the pieces (hozzarendeles-table-walk).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../lib/problem.hpp"
#include "problems.hpp"
#include "runner.hpp"

namespace {

using namespace problems;

// The traced search's result, or "" when it takes more than `most` steps.
struct FullSearch {
    FullSearch(const Problem& problem, std::int64_t mostSteps) : p(problem), most(mostSteps) {}

    const Problem& p;
    std::int64_t most;
    std::int64_t steps = 0;
    std::int64_t best = 100000;
    std::vector<int> path, rows;
    std::vector<bool> used;

    void from(int c, std::int64_t running) {
        for (int j = 1; j <= p.n && steps <= most; ++j) {
            const int cost = p.cost[j][c];
            if (cost == 0 || problem::overTheBound(running, cost, best) || used[j]) continue;
            ++steps;
            path[c] = j;
            if (c == std::max(p.m, 1)) {
                if (running + cost < best) {
                    best = running + cost;
                    rows = path;
                }
                continue;
            }
            used[j] = true;
            from(c + 1, running + cost);
            used[j] = false;
        }
    }

    std::string result() {
        path.assign(std::max(p.m, 1) + 1, 0);
        used.assign(std::max(p.n, 0) + 1, false);
        if (p.n > 0) from(1, 0);
        if (steps > most) return "";
        if (best >= 100000) return "-1\n";
        std::string text = std::to_string(best) + "\n";
        for (int c = 1; c <= p.m; ++c) text += std::to_string(rows[c]) + " ";
        return text + "\n";
    }
};

// A kind of large problem: its sizes, how many of its pairs have a cost,
// and the cost of one, given the pick of a number in [lo, hi] and the
// column's share of the ceiling.
struct LargeKind {
    const char* name;
    int rowsLo, rowsHi, columnsLo, columnsHi;
    int densityLo, densityHi;  // in percent of the pairs
    std::function<int(const std::function<int(int, int)>&, int)> cost;
};

const LargeKind largeKinds[] = {
    {"sparse, a few negative", 14, 20, 14, 20, 15, 30,
     [](auto pick, int) { return pick(1, 100) <= 15 ? -pick(1, 200) : pick(1, 1000); }},
    {"ties, a few negative", 14, 20, 14, 20, 15, 25,
     [](auto pick, int) { return pick(1, 3) * (pick(1, 20) == 1 ? -1 : 1); }},
    {"near the ceiling", 14, 20, 14, 20, 20, 40,
     [](auto pick, int share) { return share + pick(-share / 10, share / 10); }},
    {"within 1 of the ceiling's share, one in ten negated", 14, 20, 14, 20, 20, 40,
     [](auto pick, int share) { return pick(1, 10) == 1 ? -share * pick(1, 5) / 10 : share + pick(-1, 1); }},
    {"more rows than columns, -100 to 1000", 16, 20, 8, 13, 40, 70,
     [](auto pick, int) { return pick(0, 1) ? pick(1, 1000) : -pick(1, 100); }},
    {"more columns than rows", 12, 15, 16, 20, 25, 45,
     [](auto pick, int) { return pick(1, 1000) * (pick(1, 8) == 1 ? -1 : 1); }},
    {"large costs, past 2^29", 14, 20, 14, 20, 20, 40,
     [](auto pick, int) { return pick(0, 4) == 0 ? pick(1 << 29, (1 << 30) - 1) * 2 + 1 : pick(1, 3000); }},
    {"32-bit extremes, sparse", 14, 20, 14, 20, 12, 20,
     [](auto pick, int) { return pick(0, 3) == 0 ? -pick(1 << 28, (1 << 30) - 1) * 2 : pick(1, 1000); }},
};

class Differential : public testing::TestWithParam<int> {};

TEST_P(Differential, UntracedSameAsTracedAtLargeSizes) {
    std::mt19937 rng(20261226 + GetParam());
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int compared = 0, made = 0, cappedPages = 0;
    for (int round = 0; round < 140; ++round) {
        const LargeKind& kind = largeKinds[round % std::size(largeKinds)];
        Problem p;
        p.n = pick(kind.rowsLo, kind.rowsHi);
        p.m = pick(kind.columnsLo, kind.columnsHi);
        p.cost.assign(p.n + 1, std::vector<int>(p.m + 1, 0));
        p.given.assign(p.n + 1, std::vector<bool>(p.m + 1, false));
        const int density = pick(kind.densityLo, kind.densityHi);
        for (int r = 1; r <= p.n; ++r)
            for (int c = 1; c <= p.m; ++c) {
                if (pick(1, 100) > density) continue;
                p.given[r][c] = true;
                p.cost[r][c] = kind.cost(pick, 100000 / p.m);
                p.negative |= p.cost[r][c] < 0;
            }
        ++made;
        FullSearch full(p, 3000000);
        const std::string want = full.result();
        if (want.empty()) continue;
        ++compared;
        const std::string input = inputOf(p);
        for (const char* program : {HOZZA_PROGRAM, HOZZA_TABLE_FIRST, HOZZA_MEMO_FIRST}) {
            Outcome untraced = runTool(program, {"--no-trace"}, input);
            ASSERT_EQ(untraced.status, 0) << program << "\n" << kind.name << "\n" << input;
            ASSERT_EQ(untraced.out, want) << program << "\n" << kind.name << "\n" << input;
        }
        if (compared % 3 == 0) {
            // A trace that stops mid-way, its file full: the search goes on
            // from there without it, to the same result.
            Streams cut;
            cut.fileSizeLimit = 30000;
            Outcome traced = runProgram(input, cut, patience);
            ASSERT_EQ(traced.status, 0) << kind.name << "\n" << input;
            ASSERT_EQ(traced.out, want) << kind.name << "\n" << input;
        } else if (compared % 3 == 1) {
            // A page that holds a few hundred lines reads no more of the
            // trace: the run, its reader gone, ends, and the page gives its
            // answer.
            Outcome page = runTool("sh", {"-c", "\"$0\" 2>&1 >/dev/null | \"$1\" --page-data --max-lines 300",
                                          HOZZA_PROGRAM, HOZZA_FA},
                                   input, {}, patience);
            ASSERT_EQ(page.status, 0) << page.err << kind.name << "\n" << input;
            const bool capped = page.out.find("\"ending\":\"capped\"") != std::string::npos;
            cappedPages += capped;
            // The answer as the program's --json gives it.
            std::string json = runTool(HOZZA_PROGRAM, {"-q", "--json"}, input).out;
            if (!json.empty()) json.pop_back();
            ASSERT_NE(page.out.find("\"answer\":" + (capped ? json : "null") + ","), std::string::npos)
                << want << json << kind.name << "\n" << input;
        }
    }
    std::printf("compared %d of %d problems, %d pages capped\n", compared, made, cappedPages);
    EXPECT_GE(compared * 3, made * 2) << "most problems must be small enough to search in full";
}

// A chain: column 1 costs 1..99, then `length` columns of geometric
// negative costs, row j of the chain's column p costing about
// -j * base^(length-1-p), a few left out and a few positive, then costs 1:
// each complete assignment the full search reaches is a little cheaper than
// the last, and it makes one improvement after another; the run without a
// trace takes them from the pieces of lib/pieces.hpp.
Problem chainOf(int rows, int columns, int base, int length, const std::function<int(int, int)>& pick) {
    Problem p;
    p.n = rows;
    p.m = columns;
    p.cost.assign(p.n + 1, std::vector<int>(p.m + 1, 0));
    p.given.assign(p.n + 1, std::vector<bool>(p.m + 1, false));
    for (int r = 1; r <= p.n; ++r)
        for (int c = 1; c <= p.m; ++c) {
            if (c > 1 && pick(1, 8) == 1) continue;
            const int place = c - 2;
            int cost = 1;
            if (place < 0 || (place < length && pick(1, 20) == 1)) {
                cost = pick(1, 99);
            } else if (place < length) {
                std::int64_t weight = r;
                for (int e = place + 1; e < length && weight < (1 << 24); ++e) weight *= base;
                cost = -static_cast<int>(std::min<std::int64_t>(weight, 1 << 24)) - pick(0, 2);
                p.negative = true;
            }
            p.given[r][c] = true;
            p.cost[r][c] = cost;
        }
    return p;
}

TEST_P(Differential, ChainsSameAsFullSearchAndTableWalk) {
    std::mt19937 rng(20270102 + GetParam());
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int small = 0, smallCompared = 0, large = 0, largeCompared = 0;
    // Up to 12 rows, against the full search written here.
    for (int round = 0; round < 24; ++round) {
        const int rows = pick(6, 12), columns = pick(std::max(3, rows - 4), rows);
        const Problem p = chainOf(rows, columns, pick(4, 60), pick(2, columns - 1), pick);
        ++small;
        FullSearch full(p, 3000000);
        const std::string want = full.result();
        if (want.empty()) continue;
        ++smallCompared;
        const std::string input = inputOf(p);
        for (const char* program : {HOZZA_PROGRAM, HOZZA_TABLE_FIRST, HOZZA_MEMO_FIRST}) {
            Outcome untraced = runTool(program, {"--no-trace"}, input);
            ASSERT_EQ(untraced.status, 0) << program << "\n" << input;
            ASSERT_EQ(untraced.out, want) << program << "\n" << input;
        }
    }
    // 14 to 20 rows, against the table's run without the pieces, which
    // steps into every row on the way to an improvement: chains short
    // enough for it to end in well under a second.
    for (int round = 0; round < 4; ++round) {
        const int rows = pick(14, 20), columns = pick(rows - 6, rows);
        const int length = rows <= 16 ? pick(3, 5) : pick(3, 4);
        const Problem p = chainOf(rows, columns, pick(4, 60), length, pick);
        ++large;
        const std::string input = inputOf(p);
        const Outcome walk = runTool(HOZZA_TABLE_WALK, {"--no-trace"}, input, {}, 60);
        if (walk.timedOut) continue;
        ASSERT_EQ(walk.status, 0) << input;
        ++largeCompared;
        for (const char* program : {HOZZA_PROGRAM, HOZZA_TABLE_FIRST}) {
            Outcome untraced = runTool(program, {"--no-trace"}, input);
            ASSERT_EQ(untraced.status, 0) << program << "\n" << input;
            ASSERT_EQ(untraced.out, walk.out) << program << "\n" << input;
        }
    }
    std::printf("compared %d of %d small chains, %d of %d large\n", smallCompared, small, largeCompared, large);
    EXPECT_GE(smallCompared * 3, small * 2) << "most small chains must be small enough to search in full";
    EXPECT_GE(largeCompared * 2, large) << "most large chains must end without the pieces";
}

INSTANTIATE_TEST_SUITE_P(Shards, Differential, testing::Range(0, 8));

// Where settle finds that nothing below a row can improve (its Skip), the
// bounds pass the row by rather than search below it: on these problems of
// bench-gen's (costs 5 or 6 and one negative cost in the last column; costs
// within 3 % of the ceiling's share, or 1..99, a few of the last columns'
// negated) the bounds alone end the run in a few hundred steps forward,
// before the table, as the stats build counts them.
TEST(Steps, BoundsPassByWhatCannotImprove) {
    const std::vector<std::vector<std::string>> problems = {
        {"fivesix", "20", "20", "5", "1"}, {"nearneg", "20", "20", "3", "6", "1"}, {"lastfew", "20", "20", "3", "1"}};
    for (const std::vector<std::string>& args : problems) {
        const Outcome problem = runTool(HOZZA_BENCH_GEN, args, "");
        ASSERT_EQ(problem.status, 0) << problem.err;
        const Outcome quiet = runTool(HOZZA_PROGRAM, {"--no-trace"}, problem.out);
        const Outcome stats = runTool(HOZZA_STATS, {"--no-trace"}, problem.out);
        ASSERT_EQ(stats.out.substr(0, quiet.out.size()), quiet.out) << args[0];
        unsigned long long steps = 0;
        int table = -1;
        ASSERT_EQ(std::sscanf(stats.out.c_str() + quiet.out.size(), "steps %llu table %d", &steps, &table), 2)
            << stats.out;
        EXPECT_LE(steps, 500u) << args[0];
        EXPECT_EQ(table, 0) << args[0];
    }
}

}  // namespace
