// pieces.hpp - what the search leaves a subtree with, as a step function of
// the slack it enters it with, worked out from the table of the least slack
// each row set needs (lib/need.hpp) and kept a piece at a time, so that no
// run walks the chain of improvements the full search makes.  The program's
// run without a trace settles every row that fits with it
// (program/untraced.cpp); the companion takes the whole result from it
// (answer, below).  Nothing here reads or writes a stream.
//
// The invariants continue lib/need.hpp's and are cited by number:
// D6. Let G_S(s) be the slack (minKoltseg less the running total where S
//     was entered) with which the full search leaves the subtree it enters
//     at column |S|+1, with the rows S taken and the slack s >= 0.  Then
//       G_S(s) = s    when s < need+(S): nothing there improves (D3);
//       G_S(s) = 0    when |S| is the last column and s >= 1: the
//                     complete assignment improves, to its own total;
//     otherwise the fold over the free rows j, in increasing order, each
//     with its cost c for column |S|+1, from cur = s:
//       where c + need+(S + j) <= cur,  cur = c + G_{S+j}(cur - c)
//     ends with G_S(s) = cur.  The search tries the rows in that order; a
//     row that fits is entered with the slack cur - c and left with
//     G_{S+j}(cur - c) relative to its own running total; a row that does
//     not fit changes nothing (D3), turned down or searched in vain.
// D7. A piece of G_S is an interval [lo, hi] of slacks on which the fold
//     takes the same first row and finds the same value below it, and so
//     ends with the same value.  While cur is still s, a row that does not
//     fit holds s below its threshold c + need+(S + j), and the first row
//     that fits holds s at its threshold or above and s - c on one piece of
//     its child's G; after that first improvement cur is a number that no
//     longer depends on s, nor does anything after it.  So the piece is the
//     intersection of those intervals: every s in it folds to one value.
// D8. The first improvement lowers cur strictly (an improvement lowers
//     minKoltseg), and with it every later one; the last row that fits is
//     the one of the last improvement, whose assignment the search leaves
//     in Y.  The piece need not keep it: the fold made again at the slack
//     asked for finds it, asking its children's G as any fold does (found,
//     or made where none holds that slack).  Y below S is the last row that
//     fits there, then Y below S plus that row at the slack cur - c it was
//     entered with, down to the last column.
// D9. The work: a piece is made once, by one fold over at most N rows, each
//     asking one child, and every other question is a look-up.  So a run
//     costs at most pieces * N folds' steps beyond the table, whatever the
//     number of improvements.  No bound below 2^N pieces for each set is
//     known; the sets that end at their optimum (D12) have none, and on
//     the slowest problems known a set met has about one.
// D10. Where the pieces are: once a set has one, its number (D11) moves
//     from the table to just before its first piece, and its place in the
//     table becomes where that number is kept, as ~index, a negative
//     number, which no number of the table is.  So every question about a
//     set is one look in the table, then at most its pieces, and the pieces
//     need no index of their own.
// D12. A set S that ends at its optimum (D11) has G_S(s) = opt(S) = need(S)
//     - margin for every s >= need(S): one piece, up to every slack, which
//     is never kept.  The completion C that needs need(S) totals at most
//     opt(S), so opt(S) exactly.  Until the search below S reaches a
//     completion of total opt(S), cur is s or the total of the last
//     improvement, above opt(S), so at least opt(S) + margin = need(S): C's
//     running totals stay within it, and the search reaches C unless it has
//     reached another completion of that total first.  Either improves to
//     opt(S), and nothing after it is below that.
// D13. The pieces give way: they are the memory of what folds found, and
//     any of them is made again alike where it is asked for once more; a
//     fold keeps what its children's pieces say, never where they are.  So
//     where they would take more than their share of memory (Memory), or
//     the system gives no more, they are all dropped, each set's number
//     going back into the table, and the folds go on: the run's memory
//     stays within the table and that share, whatever the costs.  They are
//     all dropped too when the table comes to mark the sets that end at
//     their optimum (lib/need.hpp, D11), once there are a thirty-second as
//     many pieces as sets: a pass over the sets costs about as much as
//     that many folds, and pays back where sets are asked for at many
//     slacks, which is where pieces are many.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "lib/large.hpp"
#include "lib/need.hpp"

namespace need {

// The result of the search, as the traced search ends with it: the lowest
// total it keeps and its rows, or the ceiling where it keeps none.
struct Answer {
    std::int64_t total = problem::Ceiling;
    problem::Assignment rows{};
};

// One piece of G_S (D7): on the slacks lo..hi, G_S is value.  V is the
// width of the table's numbers: where they are 32 bits wide, every slack
// and every value of G is below 2^30 in size (D4), and so are the ends of a
// piece, once cut to that.
template <class V>
struct Piece {
    V lo, hi, value;
};

// The pieces found so far, as numbers of the table's width in one array,
// reached from the table (D10).  A set's first piece comes with the set's
// number, five numbers: number, lo, hi, value, next; each later piece of
// the set four: lo, hi, value, next; next is where the set's next piece
// starts, or -1.  At 32 bits, 20 bytes for a set's first piece and 16 for
// each other.
// The sets with a piece are listed beside, so that the pieces give way
// (D13) in as many steps as they are, not as the table's sets.
template <class V>
struct Store : large::Growing<V> {
    std::size_t count = 0;  // the pieces
    std::size_t used = 0;   // the sets with a piece
    large::Growing<RowBits> sets;  // which they are
};

// The memory of the table and the pieces together, past which the pieces
// give way (D13): with the program's own (about 3 MB, its libraries'
// included), within 16 MB.
constexpr std::size_t Memory = std::size_t{25} << 19;

struct Pieces {
    Store<std::int32_t> narrow;  // the one of the table's width is taken
    Store<std::int64_t> wide;
    std::size_t memory = Memory;  // the table's and the pieces' share (D13): less in a test
    bool failed = false;      // the last question found no memory for a piece
    std::size_t dropped = 0;  // the times the pieces gave way
    std::size_t sets() const { return narrow.used + wide.used; }
    std::size_t count() const { return narrow.count + wide.count; }
};

namespace detail {

// The numbers a set's first piece takes, and each later one.
constexpr std::size_t First = 5, Later = 4;

// The most numbers the store of a table may hold (D13), and never so many
// that where a piece starts would not fit in a number of the table.
template <class V>
std::size_t mostNumbers(const NeedTable& t, std::size_t memory) {
    const std::size_t table = t.sets() * sizeof(V);
    // Each first piece, of First numbers, also takes a place in the list of
    // sets with a piece.
    const std::size_t bytes = table < memory ? memory - table : 0;
    return std::min(bytes / (sizeof(V) + sizeof(RowBits) / First + 1), std::size_t{1} << 28);
}

// What a fold works with: the table's numbers (D4, D10), its columns and
// the rows with a cost for each, the costs, and the pieces.
template <class V>
struct Fold {
    NeedTable& t;
    V* least;          // its numbers
    std::size_t sets;  // in the table
    int columns;
    const RowBits* costed;
    const problem::CostTable& tabla;
    Store<V>& p;
    std::size_t most;      // the numbers p may hold (D13)
    std::size_t& dropped;  // the times the pieces gave way
};

// The number of the set whose place in the table holds entry (D10, D11).
template <class V>
std::int64_t numberOf(const Store<V>& p, V entry) {
    return entry >= 0 ? entry : p.numbers[~entry];
}

// Where the first piece of the set whose place in the table holds entry
// starts, or -1 where it has none (D10).
template <class V>
std::int64_t firstOf(V entry) {
    return entry < 0 ? ~static_cast<std::int64_t>(entry) + 1 : -1;
}

template <class V>
Piece<V> pieceAt(const Store<V>& p, std::int64_t at) {
    return {p.numbers[at], p.numbers[at + 1], p.numbers[at + 2]};
}

// Where the piece that holds s starts, among a set's from the one at `at`
// on; -1 where none does.
template <class V>
std::int64_t holding(const Store<V>& p, std::int64_t at, std::int64_t s) {
    for (; at >= 0; at = p.numbers[at + 3])
        if (p.numbers[at] <= s && s <= p.numbers[at + 1]) return at;
    return -1;
}

// Keeps a new piece of S (D10), where makeRoom has made room for it and
// for S in the list of sets.
template <class V>
void keep(V* least, Store<V>& p, RowBits S, const Piece<V>& made) {
    V& entry = least[S];
    V* at = p.numbers + p.size;
    if (entry >= 0) {
        at[0] = entry;
        at[1] = made.lo;
        at[2] = made.hi;
        at[3] = made.value;
        at[4] = -1;
        entry = static_cast<V>(~static_cast<V>(p.size));
        p.size += First;
        ++p.used;
        p.sets.numbers[p.sets.size++] = S;
    } else {
        V& next = p.numbers[firstOf(entry) + 3];  // the set's first piece, then this one, then the rest
        at[0] = made.lo;
        at[1] = made.hi;
        at[2] = made.value;
        at[3] = next;
        next = static_cast<V>(p.size);
        p.size += Later;
    }
    ++p.count;
}

// Drops every piece (D13): each set's number goes back into the table.
template <class V>
void dropAll(V* least, Store<V>& p) {
    for (std::size_t n = 0; n < p.sets.size; ++n) {
        V& entry = least[p.sets.numbers[n]];
        entry = p.numbers[~entry];
    }
    p.sets.size = 0;
    p.size = p.count = p.used = 0;
}

// Room for one more piece, and one more set, in the pieces' share.
template <class V>
bool roomForOne(Store<V>& p, std::size_t most) {
    return p.makeRoom(First, most) && p.sets.makeRoom(1, most / First);
}

// The ends of a piece, cut to what its numbers hold; no slack lies beyond
// them (D4).
template <class V>
V held(std::int64_t end) {
    constexpr std::int64_t most = std::int64_t{1} << (sizeof(V) * 8 - 2);
    return static_cast<V>(std::clamp(end, -most, most));
}

template <class V>
bool fold(Fold<V>& f, RowBits S, int column, std::int64_t s, Piece<V>& made);

// Keeps the piece made of S, where there is room for it, or once the
// pieces have given way (D13), or once they have given way to the marking
// of the sets that end at their optimum, where S may turn out to need no
// piece at all.  False where no memory for one piece can be had.
template <class V>
bool keepMade(Fold<V>& f, RowBits S, const Piece<V>& made) {
    if (!f.t.optimaSought && f.p.count >= f.sets / 32) {
        dropAll(f.least, f.p);
        f.p.release();  // room for the pass's bounds
        f.p.sets.release();
        markOptima(f.t, f.tabla);
        if (endsAtOptimum(f.least[S])) return true;
    }
    if (!roomForOne(f.p, f.most)) {
        dropAll(f.least, f.p);
        ++f.dropped;
        if (!roomForOne(f.p, f.most)) return false;
    }
    keep(f.least, f.p, S, made);
    return true;
}

// G of the set `with`, entered at column with the slack s, on its piece,
// for a set that s lets something improve below (s >= need+, D3): its one
// piece where it ends at its optimum (D12), or the one found among its
// pieces, or made.  entry is its place in the table.  False where no
// memory for a piece can be had (D13).
template <class V>
bool below(Fold<V>& f, RowBits with, V entry, int column, std::int64_t s, Piece<V>& piece) {
    const std::int64_t number = numberOf(f.p, entry);
    if (endsAtOptimum(number)) {
        piece = {held<V>(needOf(number)), held<V>(std::numeric_limits<std::int64_t>::max() / 4),
                 static_cast<V>(needOf(number) - problem::improvementMargin)};
        return true;
    }
    HOZZA_CHECK(column <= f.columns, "D11 (a complete assignment ends at its optimum)");
    const std::int64_t at = holding(f.p, firstOf(entry), s);
    if (at < 0) return fold(f, with, column, s, piece);
    piece = pieceAt(f.p, at);
    return true;
}

// The new piece of G_S that holds s, for an s of at least need+(S) and S
// not complete, where none of S's pieces holds it (D6, D7): made by the
// fold, and kept.  False where no memory for a piece can be had (D13).
template <class V>
bool fold(Fold<V>& f, RowBits S, int column, std::int64_t s, Piece<V>& made) {
    // Every row's threshold is at least need+(S) where that is above 0
    // (D4): once cur is below it, no row fits any more.
    const std::int64_t needed = needOf(numberOf(f.p, f.least[S]));
    std::int64_t lo = std::numeric_limits<std::int64_t>::min() / 4;
    std::int64_t hi = std::numeric_limits<std::int64_t>::max() / 4;
    std::int64_t cur = s;
    bool improved = false;
    // The free rows with a cost, lowest first: the fold's order (D6).  Up
    // to the first that fits, each narrows the piece (D7).
    RowBits free = f.costed[column] & ~S;
    for (; free != 0 && !improved; free &= free - 1) {
        const int j = __builtin_ctz(free) + 1;
        const int c = f.tabla[j][column];
        const RowBits with = S | bit(j);
        const V entry = f.least[with];
        const std::int64_t least = needOf(numberOf(f.p, entry));
        const std::int64_t threshold = problem::leastBound(c + least);  // the least slack it fits at
        if (problem::overTheBound(c, least, s)) {  // not fitting (lib/need.hpp)
            hi = std::min(hi, threshold - 1);
            continue;
        }
        Piece<V> next;
        if (!below(f, with, entry, column + 1, s - c, next)) return false;
        lo = std::max<std::int64_t>({lo, threshold, next.lo + c});
        hi = std::min<std::int64_t>(hi, next.hi + c);
        cur = c + next.value;
        improved = true;
    }
    HOZZA_CHECK(improved, "D3 (a slack of at least need+ leads to an improvement)");
    // After it cur is a number, and nothing depends on s any more.
    for (; free != 0 && !(needed > 0 && problem::overTheBound(0, needed, cur)); free &= free - 1) {
        const int j = __builtin_ctz(free) + 1;
        const int c = f.tabla[j][column];
        // A row dearer than cur does not fit whatever its set needs
        // (need+ >= 0): the table need not be asked.
        if (problem::overTheBound(c, 0, cur)) continue;
        const RowBits with = S | bit(j);
        const V entry = f.least[with];
        if (problem::overTheBound(c, needOf(numberOf(f.p, entry)), cur)) continue;
        Piece<V> next;
        if (!below(f, with, entry, column + 1, cur - c, next)) return false;
        cur = c + next.value;
    }
    made = {held<V>(lo), held<V>(hi), static_cast<V>(cur)};
    return keepMade(f, S, made);
}

// The last improvement below S at column, entered with the slack s: its
// row, and the slack its subtree is entered with (D8).  The fold made
// again.  False where no memory for a piece can be had (D13).
template <class V>
bool lastImprovement(Fold<V>& f, RowBits S, int column, std::int64_t s, int& row, std::int64_t& child) {
    std::int64_t cur = s;
    for (RowBits free = f.costed[column] & ~S; free != 0; free &= free - 1) {
        const int j = __builtin_ctz(free) + 1;
        const int c = f.tabla[j][column];
        const RowBits with = S | bit(j);
        const V entry = f.least[with];
        if (problem::overTheBound(c, needOf(numberOf(f.p, entry)), cur)) continue;
        row = j;
        child = cur - c;
        Piece<V> next;
        if (!below(f, with, entry, column + 1, child, next)) return false;
        cur = c + next.value;
    }
    return true;
}

// outcome (below) at one width, from the fold's table and pieces.
template <class V>
bool outcomeIn(Fold<V>& f, RowBits S, int column, std::int64_t s, std::int64_t& value, problem::Assignment& rows) {
    Piece<V> piece;
    if (!below(f, S, f.least[S], column, s, piece)) return false;
    value = piece.value;
    // The rows, column by column down (D8).
    for (; column <= f.columns; ++column) {
        int row = 0;
        if (!lastImprovement(f, S, column, s, row, s)) return false;
        HOZZA_CHECK(row != 0, "D3 (a slack of at least need+ leads to an improvement)");
        rows[column] = row;
        S |= bit(row);
    }
    return true;
}

// outcomeIn with the fold of the table at width V.
template <class V>
bool outcomeAt(V* least, NeedTable& t, const problem::CostTable& tabla, Pieces& pieces, Store<V>& p,
               RowBits S, std::int64_t s, std::int64_t& value, problem::Assignment& rows) {
    Fold<V> f{t, least, t.sets(), t.columns, t.costed.data(), tabla, p, mostNumbers<V>(t, pieces.memory), pieces.dropped};
    return outcomeIn(f, S, rowsIn(S) + 1, s, value, rows);
}

}  // namespace detail

// A set's number (D11), wherever it is kept (D10).
inline std::int64_t numberOf(const NeedTable& t, const Pieces& p, RowBits set) {
    return t.narrow ? detail::numberOf(p.narrow, t.narrow[set]) : detail::numberOf(p.wide, t.wide[set]);
}

// Whether row j, with cost `cost` for the column after the rows `taken`,
// leads to something that improves when the slack is `slack` (D3).
inline bool fits(const NeedTable& t, const Pieces& p, RowBits taken, int j, std::int64_t cost, std::int64_t slack) {
    return !problem::overTheBound(cost, needOf(numberOf(t, p, taken | bit(j))), slack);
}

// What the search leaves the subtree below the row set S with, entered at
// column |S|+1 with slack s: G_S(s) (D6), and in rows[|S|+1 .. columns] the
// last improvement's rows where it holds one (D8).  False where the
// pieces' share of memory cannot hold one piece (D13): then nothing is
// known.
inline bool outcome(NeedTable& t, const problem::CostTable& tabla, Pieces& p, RowBits S, std::int64_t s,
                    std::int64_t& value, problem::Assignment& rows) {
    value = s;
    if (rowsIn(S) + 1 > t.columns) {
        if (s >= 1) value = 0;
        return true;
    }
    // Something improves below S exactly when s lets need+(S) through
    // (D3).  Under a cut that turned a total at the bound down, a need+ of
    // 0 would also stand for a negative need, which a slack of 0 lets
    // through, and the table would have to tell them apart.
    static_assert(!problem::cutAtTheBound, "need+ of 0 stands for every need of 0 or less");
    if (problem::overTheBound(0, needOf(numberOf(t, p, S)), s)) return true;  // nothing improves (D3)
    const bool made = t.narrow ? detail::outcomeAt(t.narrow.get(), t, tabla, p, p.narrow, S, s, value, rows)
                               : detail::outcomeAt(t.wide.get(), t, tabla, p, p.wide, S, s, value, rows);
    p.failed = !made;
    return made;
}

// The traced search's result, from the table and its pieces alone (D6 to
// D13), without a walk through its improvements.  False where the
// pieces' share of memory cannot hold one piece.
inline bool answer(NeedTable& t, const problem::CostTable& tabla, Answer& best) {
    Pieces p;
    std::int64_t value = 0;
    problem::Assignment rows{};
    if (!outcome(t, tabla, p, 0, problem::Ceiling, value, rows)) return false;
    best = {};
    if (value < problem::Ceiling) {
        best.total = value;
        best.rows = rows;
    }
    return true;
}

}  // namespace need
