// bench-gen: writes a benchmark problem on standard output, ROWS rows and
// COLUMNS columns, in the program's input format.
//   bench-gen full ROWS COLUMNS             every cost 1: the full search enumerates
//                                     every assignment
//   bench-gen dense ROWS COLUMNS SEED       costs 1..99
//   bench-gen sparse ROWS COLUMNS K SEED    K random columns a row, costs 1..99
//   bench-gen ties ROWS COLUMNS SEED        costs 1..3
//   bench-gen negative ROWS COLUMNS SEED    costs 1..99, one in four of them negated
//   bench-gen near ROWS COLUMNS SEED        costs from a little below 100000 / COLUMNS
//                                     to a quarter above: the best totals are
//                                     just below the ceiling, most above it
//   bench-gen above ROWS COLUMNS SEED       costs from 100000 / COLUMNS up: no total
//                                     is below the ceiling
//   bench-gen nocolumn ROWS COLUMNS SEED    costs 1..99, but no row has a cost for
//                                     the last column
//   bench-gen dear ROWS COLUMNS             every cost 1, but row 1 costs 2 for
//                                     column 1 and the last row -2 for the
//                                     last column: the cheapest total passes
//                                     the bound before its -2 comes
//   bench-gen lastneg ROWS COLUMNS K SEED   as sparse, and each of the last three
//                                     columns has one cost of -1..-99
//   bench-gen fivesix ROWS COLUMNS K SEED   K random columns a row, costs 5 or 6, and
//                                     one cost of -1..-30 in the last column
//   bench-gen wide ROWS COLUMNS SEED        costs -100..1000 (never 0)
//   bench-gen geometric ROWS COLUMNS        row r costs (ROWS-r) * (ROWS-1)^(4-c) + 1
//                                     for columns c = 1..4, every other cost 1:
//                                     each better total lies on a new path
//   bench-gen tiesneg ROWS COLUMNS SEED     costs 1..3, one in twenty negated
//   bench-gen lastfew ROWS COLUMNS K SEED   costs 1..99, and K of the costs of the last
//                                     three columns negated to -1..-99
//   bench-gen nearneg ROWS COLUMNS PERCENT K SEED
//                                     every cost within PERCENT % of 100000 / COLUMNS,
//                                     and K of the last three columns' costs
//                                     negated to -1..-(100000 / COLUMNS)
//   bench-gen geomneg ROWS COLUMNS SEED     costs 2^0..2^16, one in ten negated
//   bench-gen brink ROWS COLUMNS PERCENT LOW HIGH SEED
//                                     every cost within 1 of 100000 / COLUMNS,
//                                     so that a full assignment totals about
//                                     the ceiling, and PERCENT of them
//                                     negated to -HIGH..-LOW: the best totals
//                                     come in an order that only following
//                                     them reveals
//   bench-gen chain ROWS COLUMNS BASE LENGTH SEED
//                                     column 1 costs 1..99, then LENGTH columns
//                                     of geometric negative costs, row j in the
//                                     chain's column p costing about
//                                     -j * BASE^(LENGTH-p), one in eight left
//                                     out and one in twenty positive, then
//                                     costs 1 (one in eight left out): every
//                                     complete assignment the search reaches is
//                                     a little cheaper than the last
// The random problems depend only on the seed: mt19937's sequence is the same
// everywhere, and it is reduced with % rather than a library distribution.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const usage =
    "usage: bench-gen full|dear|geometric ROWS COLUMNS\n"
    "       bench-gen sparse|lastneg|fivesix ROWS COLUMNS K SEED\n"
    "       bench-gen dense|ties|negative|near|above|nocolumn|wide|tiesneg ROWS COLUMNS SEED\n"
    "       bench-gen lastfew ROWS COLUMNS K SEED\n"
    "       bench-gen nearneg ROWS COLUMNS PERCENT K SEED\n"
    "       bench-gen geomneg ROWS COLUMNS SEED\n"
    "       bench-gen brink ROWS COLUMNS PERCENT LOW HIGH SEED\n"
    "       bench-gen chain ROWS COLUMNS BASE LENGTH SEED\n"
    "\n"
    "Writes a benchmark problem of ROWS rows (0 to 20) and COLUMNS columns (1 to 20)\n"
    "on standard output, in hozzarendeles's input format.  The kinds:\n"
    "  full       every cost 1: the traced search enumerates every assignment\n"
    "  dense      costs 1..99\n"
    "  sparse     K random columns a row, costs 1..99\n"
    "  ties       costs 1..3\n"
    "  negative   costs 1..99, one in four negated\n"
    "  near       costs around 100000 / COLUMNS: best totals just below the ceiling\n"
    "  above      costs from 100000 / COLUMNS up: no total below the ceiling\n"
    "  nocolumn   costs 1..99, no row has a cost for the last column\n"
    "  dear       every cost 1, but row 1 costs 2 for column 1, the last row -2 for the last column\n"
    "  lastneg    as sparse, each of the last three columns with one cost of -1..-99\n"
    "  fivesix    K random columns a row, costs 5 or 6, one cost of -1..-30 in the last column\n"
    "  wide       costs -100..1000 (never 0)\n"
    "  geometric  each better total lies on a new path\n"
    "  tiesneg    costs 1..3, one in twenty negated\n"
    "  lastfew    costs 1..99, K of the last three columns' costs negated\n"
    "  nearneg    costs within PERCENT % of 100000 / COLUMNS, K of the last three columns' negated\n"
    "  geomneg    costs 2^0..2^16, one in ten negated\n"
    "  brink      costs within 1 of 100000 / COLUMNS, PERCENT of them negated to -HIGH..-LOW\n"
    "  chain      column 1 costs 1..99, then LENGTH columns costing about -row * BASE^(LENGTH-p),\n"
    "             BASE 2..60, a few left out or positive, then costs 1: each total a little below the last\n"
    "The same arguments give the same problem on every machine.\n";

[[noreturn]] void refuse() {
    std::fputs(usage, stderr);
    std::exit(2);
}

// A whole decimal number in [lo, hi], or the usage and exit status 2.
int number(const char* text, int lo, int hi) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < lo || value > hi) refuse();
    return static_cast<int>(value);
}

// The arguments each kind takes after ROWS and COLUMNS: 0, a seed, or K and a seed.
int extraArguments(const std::string& kind) {
    if (kind == "full" || kind == "dear" || kind == "geometric") return 0;
    if (kind == "sparse" || kind == "lastneg" || kind == "fivesix" || kind == "lastfew") return 2;
    if (kind == "nearneg") return 3;
    if (kind == "chain") return 3;
    if (kind == "brink") return 4;
    if (kind == "dense" || kind == "ties" || kind == "negative" || kind == "near" ||
        kind == "above" || kind == "nocolumn" || kind == "wide" || kind == "tiesneg" || kind == "geomneg")
        return 1;
    refuse();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc < 4) refuse();
    const std::string kind = argv[1];
    const int rows = number(argv[2], 0, 20);
    const int columns = number(argv[3], 1, 20);
    const int extra = extraArguments(kind);
    if (argc != 4 + extra) refuse();
    const bool sparse = extra == 2 && kind != "lastfew";
    const int perRow = sparse ? number(argv[4], 1, 20) : columns;
    const int percent = extra >= 3 && kind != "chain" ? number(argv[4], 0, 100) : 0;
    // How many of the last three columns' costs are negated (lastfew, nearneg).
    const int negatives = kind == "lastfew" ? number(argv[4], 0, 60) : kind == "nearneg" ? number(argv[5], 0, 60) : 0;
    const bool chain = kind == "chain";
    const int low = extra == 4 ? number(argv[5], 0, 1 << 30) : 0;
    const int high = extra == 4 ? number(argv[6], low, 1 << 30) : 0;
    const int base = chain ? number(argv[4], 2, 60) : 0;
    const int length = chain ? number(argv[5], 1, columns) : 0;
    std::mt19937 rng(extra == 0 ? 1u : static_cast<unsigned>(number(argv[argc - 1], 0, 1 << 30)));
    const int share = 100000 / columns;  // a column's share of the ceiling

    auto cost = [&](int r, int c) -> long {
        if (kind == "full") return 1;
        if (kind == "dear") return r == 1 && c == 1 ? 2 : r == rows && c == columns ? -2 : 1;
        if (kind == "geometric") {
            long scale = 1;
            for (int e = c; e < 4; ++e) scale *= rows - 1;
            return c <= 4 ? (rows - r) * scale + 1 : 1;
        }
        if (kind == "ties") return rng() % 3 + 1;
        if (kind == "tiesneg") {
            const long t = rng() % 3 + 1;
            return rng() % 20 == 0 ? -t : t;
        }
        if (kind == "fivesix") return rng() % 2 + 5;
        if (kind == "brink") {
            const long near = share - 1 + static_cast<long>(rng() % 3);
            const bool negated = static_cast<int>(rng() % 100) < percent;
            return negated ? -(low + static_cast<long>(rng() % (high - low + 1))) : near;
        }
        if (kind == "wide") {
            const long w = static_cast<long>(rng() % 1100) - 100;  // -100..999
            return w >= 0 ? w + 1 : w;
        }
        if (kind == "near") return share - share / 40 + rng() % (share / 4 + share / 40 + 1);
        if (kind == "nearneg") {
            const long spread = static_cast<long>(share) * percent / 100;
            return share - spread + static_cast<long>(rng() % (2 * spread + 1));
        }
        if (chain) {
            if (rng() % 8 == 0 && c > 1) return 0;
            const int p = c - 2;  // the place in the chain
            if (p < 0) return rng() % 99 + 1;
            if (p >= length) return 1;
            if (rng() % 20 == 0) return rng() % 99 + 1;
            // row * base^(length-1-p), kept within what a cost may be
            // with 20 of them summed
            long weight = r;
            for (int e = p + 1; e < length && weight < (1L << 26); ++e) weight *= base;
            return -std::min(weight, 1L << 26) - static_cast<long>(rng() % 3);
        }
        if (kind == "geomneg") {
            const long g = 1L << (rng() % 17);
            return rng() % 10 == 0 ? -g : g;
        }
        if (kind == "above") return share + rng() % share;
        const long v = rng() % 99 + 1;
        return kind == "negative" && rng() % 4 == 0 ? -v : v;
    };

    // cost[r][c], 0 where the row has no pair for the column.
    std::vector<std::vector<long>> table(rows + 1, std::vector<long>(columns + 1, 0));
    for (int r = 1; r <= rows; ++r) {
        std::vector<int> chosen(static_cast<std::size_t>(columns));
        std::iota(chosen.begin(), chosen.end(), 1);
        int k = std::min(perRow, columns);
        if (sparse) {
            for (int i = 0; i < k; ++i) std::swap(chosen[i], chosen[i + rng() % (columns - i)]);
            std::sort(chosen.begin(), chosen.begin() + k);
        }
        if (kind == "nocolumn") --k;  // the last column is left out
        for (int i = 0; i < k; ++i) table[r][chosen[i]] = cost(r, chosen[i]);
        if (chain && table[r][1] == 0) table[r][1] = 1;
    }
    if (rows > 0 && kind == "lastneg")
        for (int c = std::max(1, columns - 2); c <= columns; ++c)
            table[1 + rng() % rows][c] = -static_cast<long>(rng() % 99 + 1);
    if (rows > 0 && kind == "fivesix") table[1 + rng() % rows][columns] = -static_cast<long>(rng() % 30 + 1);
    // lastfew and nearneg: negatives among the last three columns' costs.
    for (int k = 0; rows > 0 && k < negatives; ++k) {
        const int r = 1 + static_cast<int>(rng() % rows);
        const int c = std::max(1, columns - 2) + static_cast<int>(rng() % std::min(3, columns));
        table[r][c] = -static_cast<long>(kind == "lastfew" ? rng() % 99 + 1 : rng() % share + 1);
    }

    std::printf("%d %d\n", rows, columns);
    for (int r = 1; r <= rows; ++r) {
        int count = 0;
        for (int c = 1; c <= columns; ++c) count += table[r][c] != 0;
        std::printf("%d", count);
        for (int c = 1; c <= columns; ++c)
            if (table[r][c] != 0) std::printf(" %d %ld", c, table[r][c]);
        std::printf("\n");
    }
    return 0;
}
