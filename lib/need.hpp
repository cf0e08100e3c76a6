// need.hpp - the least slack each set of rows needs: for every set S of rows
// that the first |S| columns can hold, the least slack (minKoltseg less the
// running total) with which the search, entering column |S|+1 with S taken,
// still finds something that improves its result.  One number per row set,
// so that a search without a trace can turn down, at a glance, every row
// whose subtree would change nothing.  The program's run without a trace
// asks it row by row (program/untraced.cpp), and what a subtree ends with
// is worked out from it (lib/pieces.hpp, D6 on).  Nothing here reads or
// writes a stream.
//
// What the table says, cited by number:
// D1. Along a completion of S (rows for columns |S|+1..M, free and with a
//     cost), the search takes each row only when the running total with its
//     cost stays within minKoltseg, and the completion improves only when
//     its total ends below minKoltseg.  So, entered with slack s, the search
//     can reach it and improve exactly when s is at least the highest
//     running total on the way (relative to where S was entered) and more
//     than its total: s >= need of the completion, with
//       need = max(highest running total on the way, total + 1).
//     "Within" and "at least" are the cut's (lib/problem.hpp), which lets a
//     total equal to minKoltseg pass: fits asks the cut itself, and the 1
//     is the improvement's margin there, so that a change to the cut is a
//     change to the table too.
// D2. need(S) is the least of that over the completions of S:
//       need(S) = 1                             when |S| = M
//       need(S) = min over free rows j with a cost c for column |S|+1 of
//                   max(c, c + need(S + j))     otherwise
//       (none: no completion, larger than any slack)
//     since a completion through row j runs up to c, then to c plus the
//     running totals of the completion of S + j, and ends at c plus its total.
// D3. Entered with a slack below need(S), the search finds nothing that
//     improves: minKoltseg stays as it came in until an improvement, so
//     every completion is held to the same slack, and none fits (D1).
//     Entered with a slack of at least need(S), it finds an improvement:
//     the completion that needs need(S) fits, and the search reaches it
//     unless an earlier improvement comes first.  So row j of the column
//     after S leads to an improvement exactly when max(c, c + need(S + j)),
//     that is c + max(0, need(S + j)), is within the slack: it fits.
// D4. So the table keeps need+(S) = max(0, need(S)), which D2 gives as
//       need+(S) = max(0, min over j of c + need+(S + j)),
//     and of a value above the largest slack any search can enter S with,
//     only that it is above it.  That slack is at most
//       most(k) = ceiling - (the least running total after k columns),
//     k = |S|, as minKoltseg never exceeds the ceiling and the running total
//     is at least the sum of the columns' lowest negative costs.  A value
//     above most(k + 1) stays above most(k) once a cost c of column k + 1 is
//     added, as most(k) <= most(k + 1) + c for every such c; so values above
//     it may be cut to one number, `never`, without changing any answer.
//     Where every most(k) is below 2^29 (nearly every problem), the table
//     holds 32-bit numbers: half the memory, and four sets at a time.
// D5. When the problem has no column (M = 0) the search still gives column
//     1 a row and then holds the assignment complete: the table then counts
//     column 1 as the last (columns = 1).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>

#include "lib/large.hpp"
#include "lib/problem.hpp"

namespace need {

constexpr int Rows = problem::Rows;
constexpr int Columns = problem::Columns;

// A set of rows: row r is bit r - 1.
using RowBits = std::uint32_t;
inline RowBits bit(int row) { return RowBits{1} << (row - 1); }

// The number of rows in a set.  Counted here rather than by the compiler's
// popcount, which on plain x86-64 calls into its runtime library: loading
// that library would cost every run of the program a millisecond at start.
inline int rowsIn(RowBits set) {
    int n = 0;
    for (; set != 0; set &= set - 1) ++n;
    return n;
}

// The table's memory, from the C library (so that the program needs no
// C++ runtime library at all), handed back when the table goes.
struct Free {
    void operator()(void* memory) const { std::free(memory); }
};
template <class V>
using Numbers = std::unique_ptr<V[], Free>;

// The table keeps 2^N numbers, each need+ of one row set (D4), 32 or 64
// bits wide.
struct NeedTable {
    int rows = 0;     // N, or 0 when the problem has none
    int columns = 0;  // the columns the search gives rows: M, or 1 when M is 0 (D5)
    Numbers<std::int32_t> narrow;  // one of the two is taken
    Numbers<std::int64_t> wide;
    // By column: the rows with a cost for it, so that a fold over the free
    // rows need not look at the others (lib/pieces.hpp).
    std::array<RowBits, Columns + 1> costed{};

    // need+ of a set as the table was made; once lib/pieces.hpp keeps a
    // piece of a set, it keeps the set's need+ too (its D10) and answers
    // for it instead.
    std::int64_t least(RowBits set) const { return narrow ? narrow[set] : wide[set]; }
};

namespace detail {

// The sets are made in blocks of 2^Low that differ in the rows 1..Low
// alone.  The rows after those take a set to another block, made before
// it: a block gathers them for all its sets at once, a vector of numbers at
// a time.  The rows 1..Low take a set to one later in its own block, and
// are taken one set at a time.
constexpr int Low = 5;
constexpr int Lanes = 1 << Low;

// Fills least[0 .. 2^rows) with need+ of every set (D2, D4), the rows
// beyond the problem's never free.  V is the width of the numbers.
template <class V>
void fill(V* least, const problem::CostTable& tabla, int N, int columns, int rows) {
    typedef V Vector __attribute__((vector_size(16)));
    constexpr int Width = sizeof(Vector) / sizeof(V);
    constexpr V never = V{1} << (sizeof(V) * 8 - 3);  // as its sums with a cost stay in V (D4)
    static_assert(Lanes % Width == 0);

    // cost[c][j]: row j+1's cost for column c, never where it has none or
    // for the columns past the last; and by the block: costOf[p][j][lane],
    // row j+1's cost for the column after a set of p rows outside the block
    // and those of `lane` in it.
    std::array<std::array<V, Rows>, Columns + Low + 2> cost;
    for (auto& column : cost) column.fill(never);
    for (int c = 1; c <= columns; ++c)
        for (int r = 1; r <= N; ++r)
            if (tabla[r][c] != 0) cost[c][r - 1] = static_cast<V>(std::min<std::int64_t>(tabla[r][c], never));
    static std::array<std::array<std::array<V, Lanes>, Rows>, Rows + 1> costOf;
    for (int p = 0; p <= rows - Low; ++p)
        for (int j = Low; j < rows; ++j)
            for (int lane = 0; lane < Lanes; ++lane) costOf[p][j][lane] = cost[p + rowsIn(lane) + 1][j];

    for (RowBits block = RowBits{1} << (rows - Low); block-- > 0;) {
        const int outside = rowsIn(block);
        V* set = least + (static_cast<std::size_t>(block) << Low);
        // The rows after the block's, for all its sets at once.
        Vector gathered[Lanes / Width];
        for (Vector& g : gathered)
            for (int w = 0; w < Width; ++w) g[w] = never;
        for (int j = Low; j < rows; ++j) {
            if ((block >> (j - Low) & 1) != 0) continue;
            const V* with = least + (static_cast<std::size_t>(block | RowBits{1} << (j - Low)) << Low);
            for (int n = 0; n < Lanes / Width; ++n) {
                Vector c, below;
                std::memcpy(&c, &costOf[outside][j][n * Width], sizeof c);
                std::memcpy(&below, with + n * Width, sizeof below);
                const Vector sum = c + below;
                gathered[n] = sum < gathered[n] ? sum : gathered[n];
            }
        }
        std::memcpy(set, gathered, sizeof gathered);
        // The block's own rows, from its largest sets down.
        for (int lane = Lanes; lane-- > 0;) {
            const int held = outside + rowsIn(lane);
            V least = set[lane];
            for (int j = 0; j < Low; ++j)
                if ((lane >> j & 1) == 0) least = std::min<V>(least, cost[held + 1][j] + set[lane | 1 << j]);
            set[lane] = held < columns    ? std::clamp<V>(least, 0, never)
                        : held == columns ? V{problem::improvementMargin}
                                          : never;
        }
    }
}

}  // namespace detail

// Fills t for the problem (D2, D4): one pass over the row sets, each block
// after every block it reaches.  About 2^N * N steps, most of them four at a
// time, and 2^N numbers of 32 bits (at N = 20, 4 MB), or 64 where some slack
// can pass 2^29.  Returns false, with t empty, when the memory cannot be had.
inline bool build(NeedTable& t, const problem::CostTable& tabla, int N, int M) {
    t.rows = std::max(N, 0);
    t.columns = std::max(M, 1);
    for (int c = 1; c <= t.columns; ++c) {
        t.costed[c] = 0;
        for (int r = 1; r <= t.rows; ++r)
            if (tabla[r][c] != 0) t.costed[c] |= bit(r);
    }
    std::int64_t most = problem::Ceiling;  // most(columns), D4
    for (int c = 1; c <= t.columns; ++c) {
        std::int64_t lowest = 0;
        for (int r = 1; r <= t.rows; ++r)
            if (tabla[r][c] != 0) lowest = std::min<std::int64_t>(lowest, tabla[r][c]);
        most -= lowest;
    }
    // At least one block, with rows past the problem's that are never free.
    const int rows = std::max(t.rows, detail::Low);
    const std::size_t sets = std::size_t{1} << rows;
    if (most < std::int64_t{1} << 29) {
        t.narrow.reset(static_cast<std::int32_t*>(large::allocate(sets * sizeof(std::int32_t))));
        if (t.narrow) detail::fill(t.narrow.get(), tabla, t.rows, t.columns, rows);
        return t.narrow != nullptr;
    }
    t.wide.reset(static_cast<std::int64_t*>(large::allocate(sets * sizeof(std::int64_t))));
    if (t.wide) detail::fill(t.wide.get(), tabla, t.rows, t.columns, rows);
    return t.wide != nullptr;
}

}  // namespace need
