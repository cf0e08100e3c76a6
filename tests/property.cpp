// The program's answer against an independent brute-force enumeration of
// every assignment, on many random small problems with costs of 0 or more.
// The trace is written to a file on every run, and discarded (standard error
// on /dev/null) on every run as well: the result must not depend on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runner.hpp"

namespace {

struct Problem {
    int n = 0;
    int m = 0;
    std::vector<std::vector<int>> cost;  // [row][column], 1-based, 0 = not allowed
};

std::string inputOf(const Problem& p) {
    std::string text = std::to_string(p.n) + " " + std::to_string(p.m) + "\n";
    for (int r = 1; r <= p.n; ++r) {
        std::string pairs;
        int count = 0;
        for (int c = 1; c <= p.m; ++c)
            if (p.cost[r][c] != 0) {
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

Problem randomProblem(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Problem p;
    p.n = pick(0, 6);
    p.m = pick(1, 5);
    // Small costs make ties common; large ones reach the ceiling.
    const int maxCost = std::vector<int>{3, 20, 1000, 60000}[pick(0, 3)];
    const int density = pick(30, 100);
    p.cost.assign(p.n + 1, std::vector<int>(p.m + 1, 0));
    for (int r = 1; r <= p.n; ++r)
        for (int c = 1; c <= p.m; ++c)
            if (pick(1, 100) <= density) p.cost[r][c] = pick(0, maxCost);
    return p;
}

// Ten shards of 200 problems, each from its own seed, so that they can run
// side by side.
class Property : public testing::TestWithParam<int> {};

TEST_P(Property, ResultEqualsBruteForce) {
    std::mt19937 rng(20261222 + GetParam());
    for (int round = 0; round < 200; ++round) {
        Problem p = randomProblem(rng);
        const std::string input = inputOf(p);
        const std::string expected = bruteForce(p);

        Outcome traced = runProgram(input);
        ASSERT_EQ(traced.status, 0) << input;
        ASSERT_EQ(traced.out, expected) << input;

        Outcome untraced = runProgram(input, {Stream::Captured, Stream::Captured, Stream::DevNull});
        ASSERT_EQ(untraced.status, 0) << input;
        ASSERT_EQ(untraced.out, expected) << input;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Property, testing::Range(0, 10));

}  // namespace
