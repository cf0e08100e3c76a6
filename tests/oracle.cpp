// An oracle at 20 x 20 for problems with no negative cost, independent of
// the bounds: the optimum by the Hungarian method written here afresh, then
// the first assignment of that total in the search's order, fixed column by
// column (a row is the column's when the optimum of the columns after it,
// with the rows left, makes up the total).  Where no cost is negative the
// full search's result is exactly that (or -1 when there is no assignment
// below the ceiling), so the result-only run is held to it on random
// problems of the property test's kinds, at the size where its pool, its
// nineteen stages and its stuck ways all come into play and no traced run
// could finish.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "problems.hpp"
#include "runner.hpp"

namespace {

using namespace problems;

constexpr std::int64_t none = std::int64_t{1} << 50;  // a pair that may not be: beyond any total

// The least cost of giving the columns in cols distinct rows of rows, by the
// Hungarian method with potentials (columns as the side that is all taken);
// none or more when they cannot all be given rows.
std::int64_t optimum(const Problem& p, const std::vector<int>& cols, const std::vector<int>& rows) {
    const int n = static_cast<int>(cols.size()), m = static_cast<int>(rows.size());
    if (n == 0) return 0;
    if (n > m) return none;
    auto cost = [&](int a, int b) -> std::int64_t {  // a: 1..n, b: 1..m
        const int v = p.cost[rows[b - 1]][cols[a - 1]];
        return v == 0 ? none : v;
    };
    std::vector<std::int64_t> u(n + 1, 0), v(m + 1, 0);
    std::vector<int> match(m + 1, 0), way(m + 1, 0);  // match[b]: the column row b takes
    for (int a = 1; a <= n; ++a) {
        match[0] = a;
        int b0 = 0;
        std::vector<std::int64_t> least(m + 1, std::numeric_limits<std::int64_t>::max());
        std::vector<bool> used(m + 1, false);
        do {
            used[b0] = true;
            const int a0 = match[b0];
            std::int64_t delta = std::numeric_limits<std::int64_t>::max();
            int b1 = 0;
            for (int b = 1; b <= m; ++b) {
                if (used[b]) continue;
                const std::int64_t reduced = cost(a0, b) - u[a0] - v[b];
                if (reduced < least[b]) {
                    least[b] = reduced;
                    way[b] = b0;
                }
                if (least[b] < delta) {
                    delta = least[b];
                    b1 = b;
                }
            }
            for (int b = 0; b <= m; ++b) {
                if (used[b]) {
                    u[match[b]] += delta;
                    v[b] -= delta;
                } else {
                    least[b] -= delta;
                }
            }
            b0 = b1;
        } while (match[b0] != 0);
        do {
            const int b1 = way[b0];
            match[b0] = match[b1];
            b0 = b1;
        } while (b0 != 0);
    }
    std::int64_t total = 0;
    for (int b = 1; b <= m; ++b)
        if (match[b] != 0) total += cost(match[b], b);
    return total;
}

// What the program must answer: the optimum below the ceiling and its first
// assignment in the search's order, or -1.
std::string oracle(const Problem& p) {
    std::vector<int> cols, rows;
    for (int c = 1; c <= p.m; ++c) cols.push_back(c);
    for (int r = 1; r <= p.n; ++r) rows.push_back(r);
    const std::int64_t best = optimum(p, cols, rows);
    if (best >= 100000) return "-1\n";
    std::string chosen;
    std::int64_t fixed = 0;
    for (int c = 1; c <= p.m; ++c) {
        cols.erase(cols.begin());
        for (std::size_t at = 0; at < rows.size(); ++at) {
            const int r = rows[at];
            if (p.cost[r][c] == 0) continue;
            std::vector<int> left = rows;
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
            if (fixed + p.cost[r][c] + optimum(p, cols, left) != best) continue;
            fixed += p.cost[r][c];
            chosen += std::to_string(r) + " ";
            rows = left;
            break;
        }
    }
    return std::to_string(best) + "\n" + chosen + "\n";
}

class Oracle : public testing::TestWithParam<int> {};

TEST_P(Oracle, TwentyByTwenty) {
    std::mt19937 rng(20261224 + GetParam());
    std::vector<const Kind*> withoutNegative;
    for (const Kind& kind : kinds)
        if (kind.lo >= 0 && kind.shape != Shape::LastNegative && kind.shape != Shape::FewNegative &&
            kind.shape != Shape::Dear && kind.shape != Shape::Brink)
            withoutNegative.push_back(&kind);
    for (int round = 0; round < 250; ++round) {
        const Kind& kind = *withoutNegative[static_cast<std::size_t>(round) % withoutNegative.size()];
        // Three in four at 18 to 20 rows and columns, where the search is
        // deepest; the others of any size up to 20.
        const bool deep = round % 4 != 0;
        Problem p;
        do {
            p = randomProblem(rng, kind, 20);
        } while (deep && (p.n < 18 || p.m < 18));
        const std::string input = inputOf(p);
        Outcome run = runProgram(input, {Stream::Captured, Stream::Captured, Stream::DevNull});
        ASSERT_EQ(run.status, 0) << kind.name << "\n" << input;
        ASSERT_EQ(run.out, oracle(p)) << kind.name << "\n" << input;
    }
}

// With a negative cost the search can miss the cheapest assignment, and
// --cheapest answers it: the same oracle, on the kinds with negative costs.
// Without a trace to show, the search is not made at all: the stats build
// writes after the result that it took no step.
TEST_P(Oracle, CheapestWithNegativeCosts) {
    std::mt19937 rng(20261226 + GetParam());
    std::vector<const Kind*> withNegative;
    for (const Kind& kind : kinds)
        if (kind.lo < 0 || kind.shape == Shape::LastNegative || kind.shape == Shape::FewNegative ||
            kind.shape == Shape::Dear || kind.shape == Shape::Brink)
            withNegative.push_back(&kind);
    for (int round = 0; round < 120; ++round) {
        const Kind& kind = *withNegative[static_cast<std::size_t>(round) % withNegative.size()];
        const Problem p = randomProblem(rng, kind, round % 2 == 0 ? 20 : 8);
        const std::string input = inputOf(p);
        Outcome run = runTool(HOZZA_PROGRAM, {"--no-trace", "--cheapest"}, input);
        ASSERT_EQ(run.status, 0) << kind.name << "\n" << input;
        ASSERT_EQ(run.out, oracle(p)) << kind.name << "\n" << input;
        Outcome stats = runTool(HOZZA_STATS, {"--no-trace", "--cheapest"}, input);
        ASSERT_EQ(stats.out.substr(0, run.out.size() + 8), run.out + "steps 0 ") << kind.name << "\n" << input;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Oracle, testing::Range(0, 8));

}  // namespace
