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

#include "problems.hpp"
#include "runner.hpp"

namespace {

using namespace problems;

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

// Twelve shards, each from its own seed, so that they can run side by side.
class Property : public testing::TestWithParam<int> {};

TEST_P(Property, SameAsTracedAndBruteForce) {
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

        // The run without a trace, the same with the table of the least
        // slack each row set needs from its first step, and with the memo
        // of the bounds' subtrees from its first step and no table.
        for (const char* program : {HOZZA_PROGRAM, HOZZA_TABLE_FIRST, HOZZA_MEMO_FIRST}) {
            Outcome untraced = runTool(program, {}, input, {Stream::Captured, Stream::Captured, Stream::DevNull});
            ASSERT_EQ(untraced.status, 0) << program << "\n" << kind.name << "\n" << input;
            ASSERT_EQ(untraced.out, traced.out) << program << "\n" << kind.name << "\n" << input;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Property, testing::Range(0, 12));

}  // namespace
