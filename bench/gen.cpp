// Writes a benchmark problem on standard output: ROWS rows, COLUMNS columns.
//   gen full ROWS COLUMNS             every cost 1: the full search enumerates
//                                     every assignment
//   gen dense ROWS COLUMNS SEED       costs 1..99
//   gen sparse ROWS COLUMNS K SEED    K random columns a row, costs 1..99
//   gen ties ROWS COLUMNS SEED        costs 1..3
//   gen negative ROWS COLUMNS SEED    costs 1..99, one in four of them negated
//   gen near ROWS COLUMNS SEED        costs from a little below 100000 / COLUMNS
//                                     to a quarter above: the best totals are
//                                     just below the ceiling, most above it
//   gen above ROWS COLUMNS SEED       costs from 100000 / COLUMNS up: no total
//                                     is below the ceiling
//   gen nocolumn ROWS COLUMNS SEED    costs 1..99, but no row has a cost for
//                                     the last column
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
    "usage: gen full ROWS COLUMNS | gen sparse ROWS COLUMNS K SEED |\n"
    "       gen dense|ties|negative|near|above|nocolumn ROWS COLUMNS SEED\n";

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) refuse();
    const std::string kind = argv[1];
    const int rows = number(argv[2], 0, 20);
    const int columns = number(argv[3], 1, 20);
    const int expected = kind == "full" ? 4 : kind == "sparse" ? 6 : 5;
    const bool known = kind == "full" || kind == "sparse" || kind == "dense" || kind == "ties" ||
                       kind == "negative" || kind == "near" || kind == "above" || kind == "nocolumn";
    if (!known || argc != expected) refuse();
    const int perRow = kind == "sparse" ? number(argv[4], 1, 20) : columns;
    std::mt19937 rng(kind == "full" ? 1u : static_cast<unsigned>(number(argv[argc - 1], 0, 1 << 30)));
    const int share = 100000 / columns;  // a column's share of the ceiling

    auto cost = [&]() -> long {
        if (kind == "full") return 1;
        if (kind == "ties") return rng() % 3 + 1;
        if (kind == "near") return share - share / 40 + rng() % (share / 4 + share / 40 + 1);
        if (kind == "above") return share + rng() % share;
        const long c = rng() % 99 + 1;
        return kind == "negative" && rng() % 4 == 0 ? -c : c;
    };

    std::printf("%d %d\n", rows, columns);
    for (int r = 1; r <= rows; ++r) {
        std::vector<int> chosen(static_cast<std::size_t>(columns));
        std::iota(chosen.begin(), chosen.end(), 1);
        int k = std::min(perRow, columns);
        if (kind == "sparse") {
            for (int i = 0; i < k; ++i) std::swap(chosen[i], chosen[i + rng() % (columns - i)]);
            std::sort(chosen.begin(), chosen.begin() + k);
        }
        if (kind == "nocolumn") --k;  // the last column is left out
        std::printf("%d", k);
        for (int i = 0; i < k; ++i) std::printf(" %d %ld", chosen[i], cost());
        std::printf("\n");
    }
    return 0;
}
