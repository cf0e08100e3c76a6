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
//     makes the same decisions, and so ends with the same value.  While cur
//     is still s, a row that does not fit holds s below its threshold
//     c + need+(S + j), and the first row that fits holds s at its
//     threshold or above and s - c on one piece of its child's G; after
//     that first improvement cur is a number that no longer depends on s,
//     nor does anything after it.  So the piece is the intersection of
//     those intervals: every s in it folds alike.
// D8. The first improvement lowers cur strictly (an improvement lowers
//     minKoltseg), and with it every later one; the last row that fits is
//     the one of the last improvement, whose assignment the search leaves
//     in Y.  The piece need not keep it: the fold made again at any s of
//     the piece meets the same rows and asks the same children's pieces
//     (D7), all made when the piece was, so it needs no new piece.  Y
//     below S is the last row that fits there, then Y below S plus that
//     row at the slack cur - c it was entered with, down to the last
//     column.
// D9. The work: a piece is made once, by one fold over at most N rows, and
//     every other question is a look-up.  So a run costs at most
//     pieces * N folds' steps beyond the table, whatever the number of
//     improvements; a row set has one or two pieces on every problem
//     measured.
// D10. Where the pieces are: once a set has one, its need+ moves from the
//     table to just before its first piece, and its number in the table
//     becomes where that need+ is kept, as ~index, a negative number,
//     which no need+ is (D4).  So every question about a set is one look
//     in the table, then at most its pieces, and the pieces need no index
//     of their own.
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
// and every value of G is within 2^29 in size (D4), and so are the ends of
// a piece, once cut to that.
template <class V>
struct Piece {
    V lo, hi, value;
};

// The pieces found so far, as numbers of the table's width in one array,
// reached from the table (D10).  A set's first piece comes with the set's
// need+, five numbers: need, lo, hi, value, next; each later piece of the
// set four: lo, hi, value, next; next is where the set's next piece starts,
// or -1.  At 32 bits, 20 bytes for a set's first piece and 16 for each
// other.  The array's memory is reserved at once, and the system gives it
// only as pieces are made, its first 8 MB in pages of 2 MB where it has
// them: a problem of 450,000 pieces would otherwise take 2,000 page
// faults, a tenth of its run.  Where the reservation is refused (a limit
// on the address space, or no such memory at all), the array doubles as it
// grows instead.
template <class V>
struct Store {
    V* numbers = nullptr;
    std::size_t size = 0, room = 0;  // in numbers
    std::size_t count = 0;  // the pieces
    std::size_t used = 0;   // the sets with a piece
    large::Reservation reserved;  // where the array was reserved, or none: from the C library

    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store() {
        if (reserved.start != nullptr)
            large::release(reserved);
        else
            std::free(numbers);
    }
};

// The most numbers the store keeps (at 32 bits 512 MB, some 25 million
// pieces), so that where a piece starts fits in a table's number.
constexpr std::size_t MostNumbers = std::size_t{1} << 27;

struct Pieces {
    Store<std::int32_t> narrow;  // the one of the table's width is taken
    Store<std::int64_t> wide;
    bool failed = false;  // no memory for more: the caller goes on without
    std::size_t sets() const { return narrow.used + wide.used; }
    std::size_t count() const { return narrow.count + wide.count; }
};

namespace detail {

// How much of the store is kept in large pages.  A large page is given
// whole, so the last one is up to 2 MB more than the pieces need: past
// this much, on the few problems whose pieces take more, the array grows a
// small page at a time, and its memory is what it holds.
constexpr std::size_t InLargePages = std::size_t{8} << 20;

// The numbers a set's first piece takes, and each later one.
constexpr std::size_t First = 5, Later = 4;

// The reservation for the most numbers (Store), or false.
template <class V>
bool reserve(Store<V>& p) {
    void* at = nullptr;
    if (!large::reserve(MostNumbers * sizeof(V), InLargePages, p.reserved, at)) return false;
    p.numbers = static_cast<V*>(at);
    p.room = MostNumbers;
    return true;
}

// Room for one more piece.
template <class V>
bool grow(Store<V>& p) {
    if (p.size + First <= p.room) return true;
    if (p.room == 0 && reserve(p)) return true;
    if (p.size + First > MostNumbers) return false;
    const std::size_t room = p.room == 0 ? 4096 : std::min(p.room * 2, MostNumbers);
    void* more = std::realloc(p.numbers, room * sizeof(V));
    if (more == nullptr) return false;
    p.numbers = static_cast<V*>(more);
    p.room = room;
    return true;
}

// need+ of the set whose number in the table is entry (D4, D10).
template <class V>
std::int64_t needOf(const Store<V>& p, V entry) {
    return entry >= 0 ? entry : p.numbers[~entry];
}

template <class V>
std::int64_t leastOf(const V* least, const Store<V>& p, RowBits set) {
    return needOf(p, least[set]);
}

// Where the first piece of the set whose number in the table is entry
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

// Where the piece of S's G that holds s starts, or -1.
template <class V>
std::int64_t find(const V* least, const Store<V>& p, RowBits set, std::int64_t s) {
    return holding(p, firstOf(least[set]), s);
}

// Keeps a new piece of S (D10), where grow has made room for it.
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

template <class V>
struct Fold {
    V* least;  // the table's numbers (D4, D10)
    int columns;
    const RowBits* costed;  // by column, the rows with a cost for it
    const problem::CostTable& tabla;
    Store<V>& p;
};

// The ends of a piece, cut to what its numbers hold; no slack lies beyond
// them (D4).
template <class V>
V held(std::int64_t end) {
    constexpr std::int64_t most = std::int64_t{1} << (sizeof(V) * 8 - 2);
    return static_cast<V>(std::clamp(end, -most, most));
}

template <class V>
bool fold(Fold<V>& f, RowBits S, int column, std::int64_t s, Piece<V>& made);

// G_{S+j}(slack) on its piece, for the row j that fits after S at column
// (D6): found among the pieces of S + j, or made; for the last column the
// complete assignment's, 0 on every slack from 1.  entry is the set's
// number in the table.  False where memory ran out.
template <class V>
bool below(Fold<V>& f, RowBits with, V entry, int column, std::int64_t slack, Piece<V>& next) {
    if (column == f.columns) {
        next = {std::numeric_limits<V>::min() / 2, std::numeric_limits<V>::max() / 2, 0};
        return true;
    }
    const std::int64_t at = holding(f.p, firstOf(entry), slack);
    if (at < 0) return fold(f, with, column + 1, slack, next);
    next = pieceAt(f.p, at);
    return true;
}

// The new piece of G_S that holds s, for an s of at least need+(S) and S
// not complete, where none of S's pieces holds it (D6, D7): made by the
// fold, and kept.  False where memory ran out.
template <class V>
bool fold(Fold<V>& f, RowBits S, int column, std::int64_t s, Piece<V>& made) {
    // Every row's threshold is at least need+(S) where that is above 0
    // (D4): once cur is below it, no row fits any more.
    const std::int64_t needed = leastOf(f.least, f.p, S);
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
        const std::int64_t least = needOf(f.p, entry);
        const std::int64_t threshold = problem::leastBound(c + least);  // the least slack it fits at
        if (problem::overTheBound(c, least, s)) {  // not fitting (lib/need.hpp)
            hi = std::min(hi, threshold - 1);
            continue;
        }
        Piece<V> next;
        if (!below(f, with, entry, column, s - c, next)) return false;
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
        if (problem::overTheBound(c, needOf(f.p, entry), cur)) continue;
        Piece<V> next;
        if (!below(f, with, entry, column, cur - c, next)) return false;
        cur = c + next.value;
    }
    if (!grow(f.p)) return false;
    made = {held<V>(lo), held<V>(hi), static_cast<V>(cur)};
    keep(f.least, f.p, S, made);
    return true;
}

// The last improvement below S at the slack s, whose piece is made: its
// row, and the slack its subtree is entered with (D8).  The fold made
// again, with the pieces it made.
template <class V>
void lastImprovement(const Fold<V>& f, RowBits S, int column, std::int64_t s, int& row, std::int64_t& child) {
    std::int64_t cur = s;
    for (RowBits free = f.costed[column] & ~S; free != 0; free &= free - 1) {
        const int j = __builtin_ctz(free) + 1;
        const int c = f.tabla[j][column];
        if (problem::overTheBound(c, leastOf(f.least, f.p, S | bit(j)), cur)) continue;
        row = j;
        child = cur - c;
        if (column == f.columns) {
            cur = c;
            continue;
        }
        const std::int64_t below = find(f.least, f.p, S | bit(j), child);
        HOZZA_CHECK(below >= 0, "D8 (the fold made again finds the pieces it made)");
        if (below < 0) return;  // never: D8
        cur = c + pieceAt(f.p, below).value;
    }
}

// outcome (below) at one width.
template <class V>
bool outcomeIn(V* least, const NeedTable& t, const problem::CostTable& tabla, Store<V>& p, RowBits S, int column,
               std::int64_t s, std::int64_t& value, problem::Assignment& rows) {
    Fold<V> f{least, t.columns, t.costed.data(), tabla, p};
    if (const std::int64_t at = find(least, p, S, s); at >= 0) {
        value = pieceAt(p, at).value;
    } else {
        Piece<V> made;
        if (!fold(f, S, column, s, made)) return false;
        value = made.value;
    }
    // The rows, column by column down (D8).
    for (; column <= t.columns; ++column) {
        int row = 0;
        lastImprovement(f, S, column, s, row, s);
        rows[column] = row;
        S |= bit(row);
    }
    return true;
}

// need+ of a set, wherever it is kept (D4, D10).
inline std::int64_t leastIn(const NeedTable& t, const Pieces& p, RowBits set) {
    return t.narrow ? leastOf(t.narrow.get(), p.narrow, set) : leastOf(t.wide.get(), p.wide, set);
}

}  // namespace detail

// Whether row j, with cost `cost` for the column after the rows `taken`,
// leads to something that improves when the slack is `slack` (D3).
inline bool fits(const NeedTable& t, const Pieces& p, RowBits taken, int j, std::int64_t cost, std::int64_t slack) {
    return !problem::overTheBound(cost, detail::leastIn(t, p, taken | bit(j)), slack);
}

namespace detail {

// Whether a row of column, after the rows S, fits with the slack s (D3):
// need+(S) says so at a glance.  Only where the cut turns a total at the
// bound down does a need+ of 0 also stand for a negative need, which a
// slack of 0 lets through: there the rows are asked.
inline bool somethingFits(const NeedTable& t, const Pieces& p, const problem::CostTable& tabla, RowBits S, int column,
                          std::int64_t s) {
    const std::int64_t least = leastIn(t, p, S);
    if (!problem::cutAtTheBound || least != 0 || s != 0) return !problem::overTheBound(0, least, s);
    for (int j = 1; j <= t.rows; ++j)
        if (tabla[j][column] != 0 && (S & bit(j)) == 0 && fits(t, p, S, j, tabla[j][column], s)) return true;
    return false;
}

}  // namespace detail

// What the search leaves the subtree below the row set S with, entered at
// column |S|+1 with slack s: G_S(s) (D6), and in rows[|S|+1 .. columns] the
// last improvement's rows where it holds one (D8).  False where the memory
// for the pieces ran out: then nothing is known.
inline bool outcome(NeedTable& t, const problem::CostTable& tabla, Pieces& p, RowBits S, std::int64_t s,
                    std::int64_t& value, problem::Assignment& rows) {
    const int column = rowsIn(S) + 1;
    value = s;
    if (column > t.columns) {
        if (s >= 1) value = 0;
        return true;
    }
    if (!detail::somethingFits(t, p, tabla, S, column, s)) return true;  // nothing improves (D3)
    const bool made = t.narrow ? detail::outcomeIn(t.narrow.get(), t, tabla, p.narrow, S, column, s, value, rows)
                               : detail::outcomeIn(t.wide.get(), t, tabla, p.wide, S, column, s, value, rows);
    p.failed = !made;
    return made;
}

// The traced search's result, from the table and its pieces alone (D6 to
// D10), without a walk through its improvements.  False where the memory
// for the pieces runs out.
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
