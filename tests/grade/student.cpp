// A student's own program of the search, for the tests of tools/grade: as
// it should be, and with two faults that students make, one a build:
//   -DWRONG_CUT          a row that brings the running cost up to the best
//                        so far is cut (>= for >): ties are missed
//   -DFORGETS_NEXT_PAIR  the reading of a row's pairs never moves on, and
//                        spins for ever without a word
// Written apart from the program, as a student writes it: plain arrays, the
// trace written with endl.
#include <iostream>

int tabla[21][21];
int X[21], Y[21];

bool overTheBound(int total, int best) {
#ifdef WRONG_CUT
    return total >= best;
#else
    return total > best;
#endif
}

bool taken(int i, int j) {
    int k = 1;
    std::cerr << "  k:" << k << std::endl;
    while (k < i && X[k] != j) {
        ++k;
        std::cerr << "  k:" << k << std::endl;
    }
    return k < i;
}

int main() {
    std::cerr << "Feloz" << std::endl;
    int N = 0, M = 0;
    std::cin >> N >> M;
    for (int r = 1; r <= N; ++r) {
        std::cin >> tabla[r][0];
        for (int p = 1; p <= tabla[r][0];) {
            int k = 0;
            std::cin >> k;
            std::cin >> tabla[r][k];
#ifndef FORGETS_NEXT_PAIR
            ++p;
#endif
        }
    }
    for (int r = 0; r <= N; ++r) {
        for (int c = 0; c <= M; ++c) std::cerr << tabla[r][c] << '\t';
        std::cerr << std::endl;
    }
    std::cerr << std::endl;

    int best = 100000, total = 0, i = 1;
    std::cerr << "i:" << i << std::endl << "koltsegLehetoseg:" << total << std::endl;
    while (i > 0) {
        int j = X[i] + 1;
        std::cerr << " j:" << j << std::endl;
        while (j <= N && (tabla[j][i] == 0 || overTheBound(total + tabla[j][i], best) || taken(i, j))) {
            ++j;
            std::cerr << " j:" << j << std::endl;
        }
        if (j <= N) {
            std::cerr << "melyik: " << j << std::endl;
            X[i] = j;
            total += tabla[j][i];
            std::cerr << "koltsegLehetoseg:" << total << std::endl;
            ++i;
            std::cerr << "i:" << i << std::endl;
        } else {
            std::cerr << "vissza" << std::endl;
            X[i] = 0;
            --i;
            std::cerr << "i:" << i << std::endl;
            total -= tabla[X[i]][i];
            std::cerr << "koltsegLehetoseg:" << total << std::endl;
        }
        if (i > M) {
            std::cerr << "ITT" << total << std::endl;
            if (total < best) {
                best = total;
                for (int c = 1; c <= M; ++c) Y[c] = X[c];
            }
            --i;
            std::cerr << "i:" << i << std::endl;
            total -= tabla[X[i]][i];
            std::cerr << "koltsegLehetoseg:" << total << std::endl;
        }
    }
    if (best < 100000) {
        std::cout << best << std::endl;
        for (int c = 1; c <= M; ++c) std::cout << Y[c] << ' ';
        std::cout << std::endl;
    } else {
        std::cout << -1 << std::endl;
    }
}
