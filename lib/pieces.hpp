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
//     in Y.  So the piece keeps that row and the slack its subtree was
//     entered with: s - c when it was the first row that fits (then it
//     follows s), else the number cur - c of that moment.  Y below S is the
//     row, then Y below S plus the row at that slack, down to the last
//     column.
// D9. The work: a piece is made once, by one fold over at most N rows, and
//     every other question is a look-up.  So a run costs at most
//     pieces * N folds' steps beyond the table, whatever the number of
//     improvements; a row set nearly always has one piece.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "lib/need.hpp"

namespace need {

// The result of the search, as the traced search ends with it: the lowest
// total it keeps and its rows, or the ceiling where it keeps none.
struct Answer {
    std::int64_t total = problem::Ceiling;
    problem::Assignment rows{};
};

// One piece of G_S (D7, D8): on the slacks lo..hi, G_S is value; the
// last improvement below S comes through row, entered with the slack
// `child`, or s - its cost where `follows`.
struct Piece {
    std::int64_t lo, hi, value, child;
    std::int32_t more;  // the set's next piece, or -1
    std::int8_t row;
    bool follows;
};

// The pieces found so far, by row set: an open hash of the sets met, each
// with the index of its first piece, and the pieces in one array.
struct Pieces {
    struct Slot {
        RowBits set;
        std::int32_t first;  // -1: empty
    };
    Numbers<Slot> slots;
    std::size_t capacity = 0, used = 0;
    Numbers<Piece> pieces;
    std::size_t count = 0, room = 0;
    bool failed = false;  // no memory for more: the caller goes on without
};

namespace detail {

inline std::size_t slotOf(const Pieces& p, RowBits set) {
    std::size_t at = (set * std::uint64_t{0x9E3779B97F4A7C15}) >> 20;
    for (at &= p.capacity - 1; p.slots[at].first >= 0 && p.slots[at].set != set; at = (at + 1) & (p.capacity - 1)) {
    }
    return at;
}

inline bool grow(Pieces& p) {
    if (p.used * 2 + 2 > p.capacity) {
        const std::size_t capacity = p.capacity == 0 ? 1024 : p.capacity * 2;
        Numbers<Pieces::Slot> slots(static_cast<Pieces::Slot*>(std::malloc(capacity * sizeof(Pieces::Slot))));
        if (!slots) return false;
        for (std::size_t k = 0; k < capacity; ++k) slots[k].first = -1;
        Numbers<Pieces::Slot> old = std::move(p.slots);
        const std::size_t oldCapacity = p.capacity;
        p.slots = std::move(slots);
        p.capacity = capacity;
        for (std::size_t k = 0; k < oldCapacity; ++k)
            if (old[k].first >= 0) p.slots[slotOf(p, old[k].set)] = old[k];
    }
    if (p.count == p.room) {
        const std::size_t room = p.room == 0 ? 1024 : p.room * 2;
        void* more = std::realloc(p.pieces.get(), room * sizeof(Piece));
        if (more == nullptr) return false;
        p.pieces.release();
        p.pieces.reset(static_cast<Piece*>(more));
        p.room = room;
    }
    return true;
}

// The piece of S's G that holds s, or -1.
inline std::int32_t find(const Pieces& p, RowBits set, std::int64_t s) {
    if (p.capacity == 0) return -1;
    for (std::int32_t k = p.slots[slotOf(p, set)].first; k >= 0; k = p.pieces[k].more)
        if (p.pieces[k].lo <= s && s <= p.pieces[k].hi) return k;
    return -1;
}

constexpr std::int64_t Unbounded = std::numeric_limits<std::int64_t>::max() / 4;

struct Fold {
    const NeedTable& t;
    const problem::CostTable& tabla;
    Pieces& p;
};

// G_S(s) on its piece (D6, D7), for an s of at least need+(S) and S not
// complete; the piece made where none holds s.  -1 where memory ran out.
inline std::int32_t piece(Fold& f, RowBits S, int column, std::int64_t s) {
    std::int32_t found = find(f.p, S, s);
    if (found >= 0) return found;
    Piece made{std::numeric_limits<std::int64_t>::min() / 4, Unbounded, s, 0, -1, 0, false};
    std::int64_t cur = s;
    bool improved = false;
    for (int j = 1; j <= f.t.rows; ++j) {
        const int c = f.tabla[j][column];
        if (c == 0 || (S & bit(j)) != 0) continue;
        const RowBits with = S | bit(j);
        const std::int64_t threshold = problem::leastBound(c + f.t.least(with));  // the least slack it fits
        if (problem::overTheBound(c, f.t.least(with), cur)) {  // not fitting (lib/need.hpp)
            if (!improved) made.hi = std::min(made.hi, threshold - 1);
            continue;
        }
        std::int64_t below = 0;  // G_{S+j}(cur - c) less (cur - c)'s share
        if (column == f.t.columns) {
            // D6: the complete assignment, on the piece [1, unbounded) of slacks
            below = 0;
            if (!improved) made.lo = std::max<std::int64_t>(made.lo, c + 1);
        } else {
            const std::int32_t k = piece(f, with, column + 1, cur - c);
            if (k < 0) return -1;
            const Piece& child = f.p.pieces[k];
            below = child.value;
            if (!improved) {
                made.lo = std::max(made.lo, child.lo + c);
                made.hi = std::min(made.hi, child.hi + c);
            }
        }
        if (!improved) made.lo = std::max(made.lo, threshold);
        made.row = static_cast<std::int8_t>(j);
        made.follows = !improved;
        made.child = cur - c;
        cur = c + below;
        improved = true;
    }
    HOZZA_CHECK(improved, "D3 (a slack of at least need+ leads to an improvement)");
    made.value = cur;
    if (!grow(f.p)) {
        f.p.failed = true;
        return -1;
    }
    const std::size_t at = slotOf(f.p, S);
    if (f.p.slots[at].first < 0) {
        f.p.slots[at] = {S, -1};
        ++f.p.used;
    }
    made.more = f.p.slots[at].first;
    f.p.slots[at].first = static_cast<std::int32_t>(f.p.count);
    f.p.pieces[f.p.count] = made;
    return static_cast<std::int32_t>(f.p.count++);
}

}  // namespace detail

// What the search leaves the subtree below the row set S with, entered at
// column |S|+1 with slack s: G_S(s) (D6), and in rows[|S|+1 .. columns] the
// last improvement's rows where it holds one (D8).  False where the memory
// for the pieces ran out: then nothing is known.
inline bool outcome(const NeedTable& t, const problem::CostTable& tabla, Pieces& p, RowBits S, std::int64_t s,
                    std::int64_t& value, problem::Assignment& rows) {
    int column = rowsIn(S) + 1;
    value = s;
    if (column > t.columns) {
        if (s >= 1) value = 0;
        return true;
    }
    if (problem::overTheBound(0, t.least(S), s)) return true;  // nothing fits (D3)
    detail::Fold f{t, tabla, p};
    std::int32_t k = detail::piece(f, S, column, s);
    if (k < 0) return false;
    value = p.pieces[k].value;
    // The rows, piece by piece down (D8).
    for (;;) {
        const Piece& at = p.pieces[k];
        rows[column] = at.row;
        const std::int64_t child = at.follows ? s - tabla[at.row][column] : at.child;
        S |= bit(at.row);
        if (++column > t.columns) return true;
        s = child;
        k = detail::find(p, S, s);
        HOZZA_CHECK(k >= 0, "D8 (the piece of the last improvement's subtree is kept)");
    }
}

// The traced search's result, from the table and its pieces alone (D6 to
// D9), without a walk through its improvements.
inline Answer answer(const NeedTable& t, const problem::CostTable& tabla) {
    Answer best;
    Pieces p;
    std::int64_t value = 0;
    problem::Assignment rows{};
    if (!outcome(t, tabla, p, 0, problem::Ceiling, value, rows)) return best;
    if (value < problem::Ceiling) {
        best.total = value;
        best.rows = rows;
    }
    return best;
}

}  // namespace need
