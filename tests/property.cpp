// The program's answer on many random small problems, held against an
// independent brute-force enumeration of every assignment and against itself:
// every problem is run with its trace to a file, where the search is the full
// one, and again with standard error on /dev/null, where the result-only run
// skips what cannot improve; both must give the same result.  Where every
// cost is 0 or more that result must also be the true optimum (the first in
// lexicographic order of the lowest totals below the ceiling).  With negative
// costs the bound can cut off a cheaper assignment, so there the traced run's
// own result is the reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runner.hpp"

namespace {

struct Problem {
    int n = 0;
    int m = 0;
    // [row][column], 1-based; 0 = not allowed.  Written as a pair when given,
    // so that a pair with cost 0 is read too.
    std::vector<std::vector<int>> cost;
    std::vector<std::vector<bool>> given;
    bool negative = false;  // some cost is below 0
};

std::string inputOf(const Problem& p) {
    std::string text = std::to_string(p.n) + " " + std::to_string(p.m) + "\n";
    for (int r = 1; r <= p.n; ++r) {
        std::string pairs;
        int count = 0;
        for (int c = 1; c <= p.m; ++c)
            if (p.given[r][c]) {
                pairs += " " + std::to_string(c) + " " + std::to_string(p.cost[r][c]);
                ++count;
            }
        text += std::to_string(count) + pairs + "\n";
    }
    return text;
}

// Tries every injective choice of rows for columns 1..m in lexicographic
// order and keeps the first of the lowest totals below the ceiling.
void enumerate(const Problem& p, int column, std::vector<int>& rows, std::vector<bool>& used,
               std::int64_t total, std::int64_t& best, std::vector<int>& bestRows) {
    if (column > p.m) {
        if (total < best) {
            best = total;
            bestRows = rows;
        }
        return;
    }
    for (int r = 1; r <= p.n; ++r) {
        if (used[r] || p.cost[r][column] == 0) continue;
        used[r] = true;
        rows.push_back(r);
        enumerate(p, column + 1, rows, used, total + p.cost[r][column], best, bestRows);
        rows.pop_back();
        used[r] = false;
    }
}

std::string bruteForce(const Problem& p) {
    std::int64_t best = 100000;
    std::vector<int> rows, bestRows;
    std::vector<bool> used(p.n + 1, false);
    enumerate(p, 1, rows, used, 0, best, bestRows);
    if (best >= 100000) return "-1\n";
    std::string text = std::to_string(best) + "\n";
    for (int r : bestRows) text += std::to_string(r) + " ";
    return text + "\n";
}

// Kinds of costs, each up to the size at which its full traced search is
// still quick: ties and totals near the ceiling make the bound cut little.
enum class Shape {
    Uniform,     // costs lo..hi anywhere
    OfCeiling,   // lo..hi in thousandths of a column's share of the ceiling
    LastNegative,  // lo..hi, and negative costs down to -30 in the last two columns
    FewNegative,   // lo..hi, one in ten negated
    Dear,        // every cost 1, but 2 at the first pair and -2 at the last, and a few others
    Geometric,   // falling geometrically over the first four columns, 1 elsewhere
};

struct Kind {
    const char* name;
    int maxSize;
    int lo, hi;
    Shape shape;
};

const Kind kinds[] = {
    {"ties", 7, 1, 3, Shape::Uniform},
    {"spread", 9, 1, 1000, Shape::Uniform},
    {"large", 6, 1, 60000, Shape::Uniform},
    {"negative", 9, -50, 50, Shape::Uniform},
    {"near the ceiling", 6, 950, 1200, Shape::OfCeiling},
    {"above the ceiling", 8, 1000, 2000, Shape::OfCeiling},
    {"negative in the last columns", 9, 1, 20, Shape::LastNegative},
    {"wide, -100 to 1000", 9, -100, 1000, Shape::Uniform},
    {"ties, a few negative", 8, 1, 3, Shape::FewNegative},
    {"one dear pair", 7, 1, 1, Shape::Dear},
    {"geometric", 7, 1, 1, Shape::Geometric},
};

// The cost of (r, c) in problem p for the kind, before any is left out.
int costOf(const Kind& kind, const Problem& p, int r, int c, const std::function<int(int, int)>& pick) {
    switch (kind.shape) {
    case Shape::Uniform:
        return pick(kind.lo, kind.hi);
    case Shape::OfCeiling:
        return static_cast<int>(std::int64_t{100000 / p.m + 1} * pick(kind.lo, kind.hi) / 1000);
    case Shape::LastNegative:
        return c >= p.m - 1 && pick(1, 4) == 1 ? -pick(1, 30) : pick(kind.lo, kind.hi);
    case Shape::FewNegative:
        return pick(kind.lo, kind.hi) * (pick(1, 10) == 1 ? -1 : 1);
    case Shape::Dear:
        if (r == 1 && c == 1) return 2;
        if (r == p.n && c == p.m) return -2;
        return pick(1, 12) == 1 ? pick(-3, 3) : 1;
    case Shape::Geometric: {
        if (c > 4) return 1;
        int scale = 1;
        for (int e = c; e < 4; ++e) scale *= std::max(p.n - 1, 1);
        return (p.n - r) * scale + 1;
    }
    }
    return 1;
}

Problem randomProblem(std::mt19937& rng, const Kind& kind) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Problem p;
    p.n = pick(0, kind.maxSize);
    p.m = pick(1, kind.maxSize);
    const bool dense = kind.shape == Shape::Dear || kind.shape == Shape::Geometric;
    const int density = dense ? 100 : pick(30, 100);
    const int zeros = !dense && pick(0, 1) ? 10 : 0;  // in percent of the pairs given
    p.cost.assign(p.n + 1, std::vector<int>(p.m + 1, 0));
    p.given.assign(p.n + 1, std::vector<bool>(p.m + 1, false));
    for (int r = 1; r <= p.n; ++r)
        for (int c = 1; c <= p.m; ++c) {
            if (pick(1, 100) > density) continue;
            p.given[r][c] = true;
            if (pick(1, 100) <= zeros) continue;
            const int v = costOf(kind, p, r, c, pick);
            p.cost[r][c] = v;
            p.negative |= v < 0;
        }
    return p;
}

// Twelve shards, each from its own seed, so that they can run side by side.
class Property : public testing::TestWithParam<int> {};

TEST_P(Property, ResultOnlyRunEqualsTracedRunAndBruteForce) {
    std::mt19937 rng(20261222 + GetParam());
    for (int round = 0; round < 198; ++round) {
        const Kind& kind = kinds[round % std::size(kinds)];
        Problem p = randomProblem(rng, kind);
        const std::string input = inputOf(p);

        Outcome traced = runProgram(input);
        ASSERT_EQ(traced.status, 0) << kind.name << "\n" << input;
        if (!p.negative) {
            ASSERT_EQ(traced.out, bruteForce(p)) << kind.name << "\n" << input;
        }

        Outcome untraced = runProgram(input, {Stream::Captured, Stream::Captured, Stream::DevNull});
        ASSERT_EQ(untraced.status, 0) << kind.name << "\n" << input;
        ASSERT_EQ(untraced.out, traced.out) << kind.name << "\n" << input;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Property, testing::Range(0, 12));

}  // namespace
