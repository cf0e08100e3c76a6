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
//     Where every most(k) is below 2^30 - 1 (nearly every problem), the
//     table holds 32-bit numbers: half the memory, and four sets at a time.
// D5. When the problem has no column (M = 0) the search still gives column
//     1 a row and then holds the assignment complete: the table then counts
//     column 1 as the last (columns = 1).
// D11. opt(S), the lowest total of a completion of S (relative to where S
//     was entered), is at most need(S) - margin, the margin being D1's: the
//     completion that needs need(S) totals at most that.  Where the two are
//     equal and need(S) >= 0, S *ends at its optimum*: the search entered
//     with any slack s >= need(S) leaves S with opt(S) (lib/pieces.hpp,
//     D12), so no piece of S is ever needed.  opt is made as need is,
//       opt(S) = 0 when |S| = M, and otherwise
//       opt(S) = min over free rows j with a cost c of c + opt(S + j),
//     each kept as a lower bound, exact where it fits in 16 bits (or 8, in
//     little memory; a cost, or an opt, above what they hold is taken as
//     the most they hold, and one below it as below every total: either
//     only lowers it); a set
//     whose bound plus the margin is its need+ (below the value past every
//     slack, D4) ends at its optimum, as its opt is at least the bound and
//     at most need+ - margin.  The table keeps 2 * need+(S), plus 1 unless
//     S is known to end at its optimum: at first only the complete sets
//     are (need = margin, opt = 0), and a second pass
//     (markOptima) marks them, made when the pieces have cost about what it
//     costs (lib/pieces.hpp, D13), as it pays only where a set is asked
//     for at many slacks.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <limits>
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

// The table keeps 2^N numbers, each need+ of one row set (D4) and whether
// it ends at its optimum (D11), 32 or 64 bits wide.
struct NeedTable {
    int rows = 0;     // N, or 0 when the problem has none
    int columns = 0;  // the columns the search gives rows: M, or 1 when M is 0 (D5)
    Numbers<std::int32_t> narrow;  // one of the two is taken
    Numbers<std::int64_t> wide;
    bool optimaSought = false;  // markOptima has been asked for
    // By column: the rows with a cost for it, so that a fold over the free
    // rows need not look at the others (lib/pieces.hpp).
    std::array<RowBits, Columns + 1> costed{};

    // A set's number as the table holds it (D11): once lib/pieces.hpp keeps
    // a piece of a set, it keeps the number there (its D10), and this one
    // says where.
    std::int64_t numberAsKept(RowBits set) const { return narrow ? narrow[set] : wide[set]; }
    // The sets of the table: 2^rows, and at least one block (detail::Low).
    std::size_t sets() const { return std::size_t{1} << std::max(rows, 5); }
};

// What a set's number says (D11): its need+, and whether it ends at its
// optimum.
inline std::int64_t needOf(std::int64_t number) { return number >> 1; }
inline bool endsAtOptimum(std::int64_t number) { return (number & 1) == 0; }

namespace detail {

// The sets are made in blocks of 2^Low that differ in the rows 1..Low
// alone.  The rows after those take a set to another block, made before
// it: a block gathers them for all its sets at once, a vector of numbers at
// a time.  The rows 1..Low take a set to one later in its own block, and
// are taken one set at a time.  (NeedTable::sets counts at least 2^Low.)
constexpr int Low = 5;
constexpr int Lanes = 1 << Low;

// The value past every slack (D4), at width V: where the numbers are 32
// bits, 2^30 - 1, so that a cost and a need+ cut to it sum within 32 bits,
// and twice it plus 1 (D11) fits too.
template <class V>
constexpr V never = (V{1} << (sizeof(V) * 8 - 2)) - 1;

// The costs as the passes over the sets take them: cost[c][j], row j+1's
// cost for column c, never where it has none or for the columns past the
// last; and by the block, costOf[p][j][lane], row j+1's cost for the
// column after a set of p rows outside the block and those of `lane` in
// it.
template <class V>
struct Costs {
    std::array<std::array<V, Rows>, Columns + Low + 2> cost;
    std::array<std::array<std::array<V, Lanes>, Rows>, Rows + 1> costOf;

    void make(const problem::CostTable& tabla, int N, int columns, int rows) {
        for (auto& column : cost) column.fill(never<V>);
        for (int c = 1; c <= columns; ++c)
            for (int r = 1; r <= N; ++r)
                if (tabla[r][c] != 0) cost[c][r - 1] = static_cast<V>(std::min<std::int64_t>(tabla[r][c], never<V>));
        for (int p = 0; p <= rows - Low; ++p)
            for (int j = Low; j < rows; ++j)
                for (int lane = 0; lane < Lanes; ++lane) costOf[p][j][lane] = cost[p + rowsIn(lane) + 1][j];
    }
};

// Where the processor has them, the passes over the sets are also made for
// vectors of 32 bytes, and the one it can run is taken at start.
#if defined(__x86_64__) && defined(__linux__) && !defined(__EMSCRIPTEN__)
#define HOZZA_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define HOZZA_WIDE_VECTORS
#endif

// Fills numbers[0 .. 2^rows) with the number of every set (D2, D4, D11),
// none yet marked as ending at its optimum but the complete ones (need
// margin, opt 0), the rows beyond the problem's never free.  V is the width
// of the numbers.
template <class V>
HOZZA_WIDE_VECTORS void fill(V* numbers, const Costs<V>& costs, int columns, int rows) {
    typedef V Vector __attribute__((vector_size(32)));
    constexpr int Width = sizeof(Vector) / sizeof(V);
    constexpr V past = never<V>;
    static_assert(Lanes % Width == 0);
    for (RowBits block = RowBits{1} << (rows - Low); block-- > 0;) {
        const int outside = rowsIn(block);
        V* set = numbers + (static_cast<std::size_t>(block) << Low);
        // The rows after the block's, for all its sets at once.
        Vector gathered[Lanes / Width];
        for (Vector& g : gathered)
            for (int w = 0; w < Width; ++w) g[w] = past;
        for (int j = Low; j < rows; ++j) {
            if ((block >> (j - Low) & 1) != 0) continue;
            const V* with = numbers + (static_cast<std::size_t>(block | RowBits{1} << (j - Low)) << Low);
            for (int n = 0; n < Lanes / Width; ++n) {
                Vector c, below;
                std::memcpy(&c, &costs.costOf[outside][j][n * Width], sizeof c);
                std::memcpy(&below, with + n * Width, sizeof below);
                const Vector sum = c + (below >> 1);
                gathered[n] = sum < gathered[n] ? sum : gathered[n];
            }
        }
        V first[Lanes];
        std::memcpy(first, gathered, sizeof first);
        // The block's own rows, from its largest sets down, each taking its
        // need+ from those of the block made before it.
        V needs[Lanes];
        for (int lane = Lanes; lane-- > 0;) {
            const int held = outside + rowsIn(static_cast<RowBits>(lane));
            const std::array<V, Rows>& cost = costs.cost[held + 1];
            V least = first[lane];
            for (unsigned free = ~static_cast<unsigned>(lane) & (Lanes - 1); free != 0; free &= free - 1) {
                const int j = __builtin_ctz(free);
                least = std::min<V>(least, cost[j] + needs[lane | 1 << j]);
            }
            needs[lane] = held < columns    ? std::clamp<V>(least, 0, past)
                          : held == columns ? V{problem::improvementMargin}
                                            : past;
            set[lane] = static_cast<V>(2 * needs[lane] + (held == columns ? 0 : 1));  // D11
        }
    }
}

// The bounds on opt of D11, kept in 16 bits, or in 8 where the memory for
// 16 cannot be had: what the run needs of them is near the last columns,
// where the totals are small.  The least number B holds stands for every
// number below the others.
template <class B>
constexpr B Least = std::numeric_limits<B>::min();

// A bound of opt, read at width V from what is kept, and kept.  Least is
// read as Floor, -2^(width - 2): below every total of a problem of that
// width (at 32 bits none is below -never, D4), so still a lower bound, and
// with any cost added still within V.
template <class V>
constexpr V Floor = -(V{1} << (sizeof(V) * 8 - 2));
template <class B, class V>
B keptBound(V bound) {
    if (bound <= V{Least<B>}) return Least<B>;
    return static_cast<B>(std::min<V>(bound, std::numeric_limits<B>::max()));
}

// Marks in numbers[0 .. 2^rows) the sets that end at their optimum (D11),
// from D11's bounds on opt, which it makes in `bound`, as fill makes need+.
template <class V, class B>
HOZZA_WIDE_VECTORS void markOptima(V* numbers, B* bound, const Costs<V>& costs, int columns, int rows) {
    typedef V Vector __attribute__((vector_size(32)));
    constexpr int Width = sizeof(Vector) / sizeof(V);
    typedef B Bounds __attribute__((vector_size(sizeof(B) * Width)));
    for (RowBits block = RowBits{1} << (rows - Low); block-- > 0;) {
        const int outside = rowsIn(block);
        V* set = numbers + (static_cast<std::size_t>(block) << Low);
        B* setBound = bound + (static_cast<std::size_t>(block) << Low);
        Vector gathered[Lanes / Width];
        for (Vector& g : gathered)
            for (int w = 0; w < Width; ++w) g[w] = never<V>;
        for (int j = Low; j < rows; ++j) {
            if ((block >> (j - Low) & 1) != 0) continue;
            const B* with = bound + (static_cast<std::size_t>(block | RowBits{1} << (j - Low)) << Low);
            for (int n = 0; n < Lanes / Width; ++n) {
                Vector c;
                Bounds kept;
                std::memcpy(&c, &costs.costOf[outside][j][n * Width], sizeof c);
                std::memcpy(&kept, with + n * Width, sizeof kept);
                Vector below = __builtin_convertvector(kept, Vector);
                below = below == Least<B> ? Floor<V> : below;
                const Vector sum = c + below;
                gathered[n] = sum < gathered[n] ? sum : gathered[n];
            }
        }
        V first[Lanes];
        std::memcpy(first, gathered, sizeof first);
        V bounds[Lanes];
        for (int lane = Lanes; lane-- > 0;) {
            const int held = outside + rowsIn(static_cast<RowBits>(lane));
            const std::array<V, Rows>& cost = costs.cost[held + 1];
            V opt = first[lane];
            for (unsigned free = ~static_cast<unsigned>(lane) & (Lanes - 1); free != 0; free &= free - 1) {
                const int j = __builtin_ctz(free);
                opt = std::min<V>(opt, cost[j] + bounds[lane | 1 << j]);
            }
            bounds[lane] = held < columns ? opt : held == columns ? V{0} : never<V>;
            setBound[lane] = keptBound<B>(bounds[lane]);
            const V need = set[lane] >> 1;
            if (need < never<V> && bounds[lane] + problem::improvementMargin == need) set[lane] = 2 * need;
        }
    }
}

// The costs of the passes, kept out of the stack (as large as the bounds'
// nodes); made again for each pass.
template <class V>
const Costs<V>& costsOf(const problem::CostTable& tabla, const NeedTable& t) {
    static Costs<V> costs;
    costs.make(tabla, t.rows, t.columns, std::max(t.rows, Low));
    return costs;
}

}  // namespace detail

// Fills t for the problem (D2, D4, D11): one pass over the row sets, each
// block after every block it reaches.  About 2^N * N steps, most of them
// eight at a time, and 2^N numbers of 32 bits (at N = 20, 4 MB), or 64
// where some slack can pass 2^30 - 1.  No set is marked as ending at its
// optimum but the complete ones (markOptima marks the rest).  Returns
// false, with t empty, when the memory cannot be had.
inline bool build(NeedTable& t, const problem::CostTable& tabla, int N, int M) {
    t.rows = std::max(N, 0);
    t.columns = std::max(M, 1);
    t.optimaSought = false;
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
    if (most < detail::never<std::int32_t>) {
        t.narrow.reset(static_cast<std::int32_t*>(large::allocate(t.sets() * sizeof(std::int32_t))));
        if (t.narrow) detail::fill(t.narrow.get(), detail::costsOf<std::int32_t>(tabla, t), t.columns, rows);
        return t.narrow != nullptr;
    }
    t.wide.reset(static_cast<std::int64_t*>(large::allocate(t.sets() * sizeof(std::int64_t))));
    if (t.wide) detail::fill(t.wide.get(), detail::costsOf<std::int64_t>(tabla, t), t.columns, rows);
    return t.wide != nullptr;
}

namespace detail {

// markOptima with bounds of B, where their memory can be had.
template <class B>
bool markOptimaWith(NeedTable& t, const problem::CostTable& tabla) {
    const Numbers<B> bounds(static_cast<B*>(std::malloc(t.sets() * sizeof(B))));
    if (!bounds) return false;
    const int rows = std::max(t.rows, Low);
    if (t.narrow)
        markOptima(t.narrow.get(), bounds.get(), costsOf<std::int32_t>(tabla, t), t.columns, rows);
    else
        markOptima(t.wide.get(), bounds.get(), costsOf<std::int64_t>(tabla, t), t.columns, rows);
    return true;
}

}  // namespace detail

// Marks the sets of t, which holds no piece, that end at their optimum
// (D11): one more pass over the row sets, about as long as build's, with
// 2^N bounds of 16 bits (2 MB at N = 20), or of 8 where those cannot be
// had, that it takes and gives back.  False where neither can be had: then
// none is marked.
inline bool markOptima(NeedTable& t, const problem::CostTable& tabla) {
    t.optimaSought = true;
    return detail::markOptimaWith<std::int16_t>(t, tabla) || detail::markOptimaWith<std::int8_t>(t, tabla);
}

}  // namespace need
