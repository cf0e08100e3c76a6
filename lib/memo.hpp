// memo.hpp - what the run without a trace remembers of the subtrees its
// bounds have searched, before the table of the least slack each row set
// needs takes over (program/untraced.cpp), so that a subtree that the search
// enters again, by another order of the same rows, is not searched again.
// Nothing here reads or writes a stream or decides a row: the run tells it
// what each test it makes found, and asks it.
//
// Why a subtree is a function of its row set and its slack, cited by number:
// M1. Below a step into column i, the full search depends on the columns
//     before i only through S, the set of rows they hold (a row is taken
//     exactly when it is in S, and the rows are tried in the same order
//     whatever order S was taken in), and through the slack
//     s = minKoltseg - koltsegLehetoseg: every test it makes there is a sum
//     of costs of the subtree's own columns against the slack, and an
//     improvement sets the slack to such a sum, whatever s was.
// M2. So the subtree's outcome, what the rest of the search depends on, is
//     one of two things: nothing changed (minKoltseg and Y are as they
//     were), or its last improvement: the slack on leaving it and the rows
//     of Y for columns i.. at that moment (Y before i is X there).
// M3. A subtree that improves nothing when entered with some slack improves
//     nothing with any lower slack: its first improvement there would be a
//     complete assignment whose running totals and total are within the
//     lower slack, so within the higher one too, where minKoltseg stays as
//     it came in until then, and the search would reach it there as well.
// M4. The outcome is the same for every slack of an interval, which the
//     search finds as it goes.  Before the subtree's first improvement
//     nothing the search did changed anything, for any slack up to a bound
//     that each of its tests gives (M3): a row turned down on the bound is
//     turned down for every slack below the sum that passed it.  (Without a
//     trace no complete assignment that does not improve is reached.)  The
//     first improvement comes at the end of a path, which the search takes
//     alike for every slack at least each running total on it and above its
//     total; after it nothing depends on the slack any more.  So for every
//     slack from the least the first improvement's path needs up to the
//     least bound of the tests before it, the search takes the same steps
//     to the same outcome: a piece is that interval with the outcome.  With
//     no improvement the interval reaches down without end (M3).
// M5. What the bounds prove is a statement over an interval of slack too,
//     and goes into it the same way: a row turned down as nothing below it
//     can improve holds for every minKoltseg up to what turned it down
//     (bound/settle.hpp, T7); a subtree settled leaves its first optimum
//     for every minKoltseg from the least its way needs (T5, T7); and a
//     piece found for a child holds for the child's slack in its interval,
//     this subtree's slack being the child's plus the child's cost.
// M6. A piece's interval is kept over minKoltseg itself while the search is
//     in the subtree (koltsegLehetoseg is fixed there), in a frame for each
//     column of the search's path.  A test that changes nothing bounds the
//     frame of its column from above, and a frame hands that bound to its
//     parent where the parent had had no improvement when it was entered
//     (both were entered with the same minKoltseg), as it is left or as an
//     improvement below it comes, whichever is first.  An improvement ends
//     the bounding of every frame on the path that had had none, and bounds
//     each from below by what the path from it needs: the running totals
//     on the path below the frame's column and what the improvement itself
//     needs.  A frame left is a piece: its interval less koltsegLehetoseg,
//     and its outcome.
// M7. The rebuilt result is the full search's: a piece is used only for a
//     slack in its interval, where the full search would have taken the
//     same steps (M4, M5) to the same outcome; the run sets minKoltseg to
//     koltsegLehetoseg + value and Y to X before column i and the piece's
//     rows after, which is what the full search leaves (M2); and everything
//     after that depends only on those (M1).
// M8. The pieces live in a table taken from the C library once the search
//     has taken `after` steps forward, so that the problems that end sooner
//     (nearly all) run in the memory they always did.  It starts at
//     firstBytes and doubles when three quarters of its places hold a
//     piece, up to mostBytes (with the old table beside the new while the
//     pieces move over, one and a half times that at the most), and goes
//     once the table of the least slack is made.  Where memory cannot be
//     had, the search goes on with what it has.  A row set's pieces go to
//     one bucket of `ways` places; a piece that meets one of the same row
//     set and outcome, the intervals touching, joins it (both hold, so the
//     union does); otherwise it takes an empty place or that of the piece
//     that stands for the least search (steps forward in its subtree).  A
//     piece pushed out is searched again when it is needed, never guessed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "lib/problem.hpp"

namespace memo {

constexpr int Columns = problem::Columns;

// Slacks and totals are at most about 20 * 2^31 in size; this is beyond any.
constexpr std::int64_t far = std::int64_t{1} << 62;
// The value of a piece whose subtree changed nothing.
constexpr std::int64_t unchanged = std::numeric_limits<std::int64_t>::min();

// The table's largest size and first size (M8), and the steps before it is
// taken; a test's build runs it small and from the first step.  With the
// old table beside the new as it grows, 6 MB at the most.
#ifndef HOZZA_MEMO_BYTES
#define HOZZA_MEMO_BYTES (4 << 20)
#endif
#ifndef HOZZA_MEMO_AFTER
#define HOZZA_MEMO_AFTER 2000
#endif
constexpr std::size_t mostBytes = HOZZA_MEMO_BYTES;
constexpr std::size_t firstBytes = std::min<std::size_t>(mostBytes, 1 << 18);
constexpr std::uint64_t after = HOZZA_MEMO_AFTER;
constexpr int ways = 8;

// A subtree's outcome over an interval of slack (M2, M3).
struct Piece {
    std::uint32_t key;   // the row set, bit r-1 for row r; 0 for an empty place (no subtree has it)
    std::uint32_t work;  // steps forward in its subtree, at most 2^32-1
    std::int64_t lo, hi;  // the slacks it holds for, both included
    std::int64_t value;   // the slack it leaves (M2), or unchanged
    std::array<std::uint64_t, 2> rows;  // its rows, 5 bits a column: columns 1-12, then 13-20
};
static_assert(sizeof(Piece) == 48, "a piece is 48 bytes");

// The row that piece p gives column c.
inline int rowOf(const Piece& p, int c) {
    const int at = c <= 12 ? (c - 1) * 5 : (c - 13) * 5;
    return static_cast<int>((p.rows[c <= 12 ? 0 : 1] >> at) & 31);
}

// Gives column c row r in piece p.
inline void setRow(Piece& p, int c, int r) {
    const int at = c <= 12 ? (c - 1) * 5 : (c - 13) * 5;
    std::uint64_t& word = p.rows[c <= 12 ? 0 : 1];
    word = (word & ~(std::uint64_t{31} << at)) | (static_cast<std::uint64_t>(r) << at);
}

// What the memo keeps of one column of the search's path while the search
// is in that column's subtree (M6): the bounds on minKoltseg found so far.
struct Frame {
    std::int64_t lo, hi;
    std::int64_t running;  // koltsegLehetoseg on entering the column
    bool improved;         // an improvement came since it was entered: bounding has ended
    bool bounds;           // its bounds hold for its parent's minKoltseg too (handed over on leaving or improving)
    std::uint64_t start;   // steps forward when it was entered
};

struct Memo {
    bool on = false;         // the search is untraced from its start
    std::uint32_t used = 0;  // the rows of the columns before the current one
    std::uint64_t steps = 0;
    std::array<Frame, Columns + 2> frame;
    Piece* places = nullptr;  // the table, once it is taken (M8)
    std::size_t buckets = 0;
    std::size_t held = 0;   // places that hold a piece
    bool full = false;      // the table is as large as it may be, or cannot grow
    std::uint64_t found = 0;  // the pieces found, for the benchmark
    Memo() = default;
    Memo(const Memo&) = delete;
    Memo& operator=(const Memo&) = delete;
    ~Memo() { std::free(places); }
};

inline std::uint32_t bit(int row) { return std::uint32_t{1} << (row - 1); }

// The first place of the bucket of row set key, in a table of `buckets`
// buckets.
inline Piece* bucketOf(Piece* places, std::size_t buckets, std::uint32_t key) {
    const std::uint64_t hash = (key * std::uint64_t{0x9E3779B97F4A7C15}) >> 32;
    return places + (hash * buckets >> 32) * ways;
}

inline void grow(Memo& memo);

// The memo goes, its memory handed back, for good (M8).
inline void end(Memo& memo) {
    memo.on = false;
    std::free(memo.places);
    memo.places = nullptr;
    memo.buckets = memo.held = 0;
    memo.full = true;
}

// The search steps forward: the current column takes row.  Counts the
// step, and takes the table once a search has made enough (M8).
inline void forward(Memo& memo, int row) {
    if (!memo.on) return;
    memo.used |= bit(row);
    if (++memo.steps >= after && memo.places == nullptr && !memo.full) grow(memo);
}

// The search steps back to a column that held row: it is free again.
inline void back(Memo& memo, int row) {
    if (memo.on && row > 0) memo.used &= ~bit(row);
}

// The search enters column i afresh, with the running total running.
inline void enter(Memo& memo, int i, std::int64_t running) {
    if (!memo.on) return;
    Frame& f = memo.frame[static_cast<std::size_t>(i)];
    f.lo = -far;
    f.hi = far;
    f.running = running;
    f.improved = false;
    f.bounds = i > 1 && !memo.frame[static_cast<std::size_t>(i - 1)].improved;
    f.start = memo.steps;
}

// What the search did at column i changes nothing for any minKoltseg up to
// most (M4, M5).
inline void atMost(Memo& memo, int i, std::int64_t most) {
    Frame& f = memo.frame[static_cast<std::size_t>(i)];
    if (memo.on && !f.improved) f.hi = std::min(f.hi, most);
}

// An improvement below column i, which needs minKoltseg at least least: it
// ends the bounding of the frames on the path that had had none, each
// bounded from below by what the path from it needs (M6).
inline void improved(Memo& memo, int i, std::int64_t least) {
    if (!memo.on) return;
    for (int c = i; c >= 1 && !memo.frame[static_cast<std::size_t>(c)].improved; --c) {
        Frame& f = memo.frame[static_cast<std::size_t>(c)];
        // Its bounds so far hold for its parent too, which, having had no
        // improvement either, has had none since f was entered.
        if (c > 1 && f.bounds) atMost(memo, c - 1, f.hi);
        f.lo = least;
        f.improved = true;
        least = std::max(least, problem::leastBound(f.running));  // the cut of the row the column before takes
    }
}

// Puts piece p in its bucket of places: joined to one of the same row set
// and outcome that touches it, or in an empty place, or in that of the
// least work (M8).  Returns whether it took an empty place.
inline bool place(Piece* places, std::size_t buckets, const Piece& p) {
    Piece* bucket = bucketOf(places, buckets, p.key);
    Piece* least = bucket;
    for (int w = 0; w < ways; ++w) {
        Piece& q = bucket[w];
        if (q.key == p.key && q.value == p.value && q.rows == p.rows && q.lo <= p.hi + 1 && p.lo <= q.hi + 1) {
            q.lo = std::min(q.lo, p.lo);
            q.hi = std::max(q.hi, p.hi);
            q.work = std::max(q.work, p.work);
            return false;
        }
        if (q.key == 0) {
            q = p;
            return true;
        }
        if (q.work < least->work) least = &q;
    }
    *least = p;
    return false;
}

// Takes the table, or one twice as large with every piece moved over (M8);
// once it is as large as it may be, or memory is short, it stays as it is.
inline void grow(Memo& memo) {
    const std::size_t bytes = memo.places == nullptr ? firstBytes : 2 * memo.buckets * ways * sizeof(Piece);
    const std::size_t buckets = bytes / (sizeof(Piece) * ways);
    if (bytes > mostBytes || buckets <= memo.buckets) {
        memo.full = true;
        return;
    }
    Piece* places = static_cast<Piece*>(std::calloc(buckets * ways, sizeof(Piece)));
    if (places == nullptr) {
        memo.full = true;
        return;
    }
    std::size_t held = 0;
    for (std::size_t n = 0; n < memo.buckets * ways; ++n)
        if (memo.places[n].key != 0) held += place(places, buckets, memo.places[n]);
    std::free(memo.places);
    memo.places = places;
    memo.buckets = buckets;
    memo.held = held;
}

// Keeps piece p, growing the table where it is three quarters full.
inline void store(Memo& memo, const Piece& p) {
    memo.held += place(memo.places, memo.buckets, p);
    if (!memo.full && 4 * memo.held >= 3 * memo.buckets * ways) grow(memo);
}

// The search leaves column i of M, having searched its subtree; minKoltseg
// and Y are as the subtree leaves them.  Hands the frame's upper bound to
// the parent (M6), and keeps the piece of column i's row set (memo.used),
// which it also writes into p; returns whether it made one.
inline bool leave(Memo& memo, int i, int M, std::int64_t minKoltseg, const problem::Assignment& Y, Piece& p) {
    if (!memo.on) return false;
    const Frame& f = memo.frame[static_cast<std::size_t>(i)];
    if (i > 1 && f.bounds) atMost(memo, i - 1, f.hi);
    if (memo.places == nullptr || i == 1) return false;  // the root is entered once
    p = Piece{};
    p.key = memo.used;
    p.work = static_cast<std::uint32_t>(std::min<std::uint64_t>(memo.steps - f.start, 0xFFFFFFFFu));
    p.lo = -far;
    p.hi = f.hi >= far ? far : f.hi - f.running;
    p.value = unchanged;
    if (f.improved) {
        p.lo = f.lo - f.running;
        p.value = minKoltseg - f.running;
        for (int c = i; c <= M; ++c) setRow(p, c, Y[static_cast<std::size_t>(c)]);
    }
    store(memo, p);
    return true;
}

// The piece of row set key that holds for slack, or none.
inline const Piece* find(Memo& memo, std::uint32_t key, std::int64_t slack) {
    if (memo.places == nullptr) return nullptr;
    const Piece* bucket = bucketOf(memo.places, memo.buckets, key);
    for (int w = 0; w < ways; ++w) {
        const Piece& q = bucket[w];
        if (q.key == key && q.lo <= slack && slack <= q.hi) {
            ++memo.found;
            return &q;
        }
    }
    return nullptr;
}

}  // namespace memo
