// Writes a benchmark problem on standard output.
//   gen full N              N x N, every cost 1: the search enumerates every assignment
//   gen dense N SEED        N x N, costs 1..99
//   gen sparse N K SEED     N x N, K random columns a row, costs 1..99
// The random problems depend only on the seed: mt19937's sequence is the same
// everywhere, and it is reduced with % rather than a library distribution.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen full N | gen dense N SEED | gen sparse N K SEED\n");
        return 2;
    }
    const char* kind = argv[1];
    const int n = std::atoi(argv[2]);
    std::mt19937 rng(argc > 3 ? static_cast<unsigned>(std::atoi(argv[argc - 1])) : 1);
    std::printf("%d %d\n", n, n);
    for (int r = 1; r <= n; ++r) {
        std::vector<int> columns(n);
        std::iota(columns.begin(), columns.end(), 1);
        int k = n;
        if (std::strcmp(kind, "sparse") == 0) {
            k = std::min(n, std::atoi(argv[3]));
            for (int i = 0; i < k; ++i) std::swap(columns[i], columns[i + rng() % (n - i)]);
            std::sort(columns.begin(), columns.begin() + k);
        }
        std::printf("%d", k);
        for (int i = 0; i < k; ++i)
            std::printf(" %d %d", columns[i], std::strcmp(kind, "full") == 0 ? 1 : int(rng() % 99 + 1));
        std::printf("\n");
    }
    return 0;
}
