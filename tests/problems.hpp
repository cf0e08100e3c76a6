// The tests' one maker of random problems, by kind of cost: the property
// test's, the oracle's, the companion's and the bounds' problems, also
// written out by hozza-test-inputs (inputs.cpp) for the tests of the
// programs built for WebAssembly, so that all hold the programs to the same
// kinds of problems.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace problems {

struct Problem {
    int n = 0;
    int m = 0;
    // [row][column], 1-based; 0 = not allowed.  Written as a pair when given,
    // so that a pair with cost 0 is read too.
    std::vector<std::vector<int>> cost;
    std::vector<std::vector<bool>> given;
    bool negative = false;  // some cost is below 0
};

inline std::string inputOf(const Problem& p) {
    std::string text = std::to_string(p.n) + " " + std::to_string(p.m) + "\n";
    for (int r = 1; r <= p.n; ++r) {
        std::string pairs;
        int count = 0;
        for (int c = 1; c < static_cast<int>(p.given[r].size()); ++c)
            if (p.given[r][c]) {
                pairs += " " + std::to_string(c) + " " + std::to_string(p.cost[r][c]);
                ++count;
            }
        text += std::to_string(count) + pairs + "\n";
    }
    return text;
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
    Brink,       // within 1 of a column's share of the ceiling, one in ten negated to lo..hi of that share
};

struct Kind {
    const char* name;
    int maxSize;
    int lo, hi;
    Shape shape;
};

inline const Kind kinds[] = {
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
    {"at the brink of the ceiling", 8, 400, 1000, Shape::Brink},
};

// The cost of (r, c) in problem p for the kind, before any is left out.
inline int costOf(const Kind& kind, const Problem& p, int r, int c, const std::function<int(int, int)>& pick) {
    switch (kind.shape) {
    case Shape::Uniform:
        return pick(kind.lo, kind.hi);
    case Shape::OfCeiling:
        return static_cast<int>(std::int64_t{100000 / std::max(p.m, 1) + 1} * pick(kind.lo, kind.hi) / 1000);
    case Shape::LastNegative:
        return c >= p.m - 1 && pick(1, 4) == 1 ? -pick(1, 30) : pick(kind.lo, kind.hi);
    case Shape::FewNegative:
        return pick(kind.lo, kind.hi) * (pick(1, 10) == 1 ? -1 : 1);
    case Shape::Dear:
        if (r == 1 && c == 1) return 2;
        if (r == p.n && c == p.m) return -2;
        return pick(1, 12) == 1 ? pick(-3, 3) : 1;
    case Shape::Brink: {
        const int share = 100000 / std::max(p.m, 1);
        if (pick(1, 10) == 1) return -static_cast<int>(std::int64_t{share} * pick(kind.lo, kind.hi) / 1000);
        return share + pick(-1, 1);
    }
    case Shape::Geometric: {
        if (c > 4) return 1;
        int scale = 1;
        for (int e = c; e < 4; ++e) scale *= std::max(p.n - 1, 1);
        return (p.n - r) * scale + 1;
    }
    }
    return 1;
}

// A random problem of kind, of at most most rows and columns (the kind's
// own size when most is 0).  With edges, now and then N is -1 or M is 0 (then
// column 1 still gets costs, which the program reads and searches).
inline Problem randomProblem(std::mt19937& rng, const Kind& kind, int most = 0, bool edges = false) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int size = most > 0 ? most : kind.maxSize;
    Problem p;
    p.n = pick(edges ? -1 : 0, size);
    p.m = pick(edges ? 0 : 1, size);
    const int given = std::max(p.m, 1);  // the columns that get costs
    const bool dense = kind.shape == Shape::Dear || kind.shape == Shape::Geometric;
    const int density = dense ? 100 : pick(30, 100);
    const int zeros = !dense && pick(0, 1) ? 10 : 0;  // in percent of the pairs given
    p.cost.assign(std::max(p.n, 0) + 1, std::vector<int>(given + 1, 0));
    p.given.assign(std::max(p.n, 0) + 1, std::vector<bool>(given + 1, false));
    for (int r = 1; r <= p.n; ++r)
        for (int c = 1; c <= given; ++c) {
            if (pick(1, 100) > density) continue;
            p.given[r][c] = true;
            if (pick(1, 100) <= zeros) continue;
            const int v = costOf(kind, p, r, c, pick);
            p.cost[r][c] = v;
            p.negative |= v < 0;
        }
    return p;
}

}  // namespace problems
