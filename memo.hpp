// memo.hpp - what the run without a trace remembers of the subtrees it has
// searched, so that a subtree that the search enters again, by another
// order of the same rows, is not searched again.
//
// Nothing here reads or writes a stream or decides a row: the search
// (main.cpp) tells it what each test it makes found, and asks it.
//
// Why a subtree is a function of its row set and its slack
// ---------------------------------------------------------
// M1. Below a step into column i, the full search depends on the columns
//     before i only through S, the set of rows they hold (a row is taken
//     exactly when it is in S, and the rows are tried in the same order
//     whatever order S was taken in), and through the slack
//     s = minKoltseg - koltsegLehetoseg.  Every test it makes there is a
//     sum of costs of the subtree's own columns against the slack: a row is
//     turned down on the bound when the running total with its cost passes
//     minKoltseg, that is when the costs taken in the subtree so far, with
//     its own, exceed s; a complete assignment improves when its total is
//     below minKoltseg, that is when the subtree's costs sum to less than s.
//     An improvement sets minKoltseg to a total, and so the slack to that
//     sum, whatever s was.
// M2. So the subtree's outcome, what the rest of the search depends on, is
//     one of two things: nothing changed (minKoltseg and Y are as they were)
//     or its last improvement, v = minKoltseg - koltsegLehetoseg on leaving
//     it and the rows of Y for columns i.. at that moment.  Y for the
//     columns before i is X there, as Y is X whenever it is copied.
// M3. A subtree that finds no improvement when entered with some slack
//     finds none when entered with any lower slack: were there one, the
//     first of them would be a complete assignment whose total and running
//     totals are within the lower slack, so within the higher one too, where
//     minKoltseg stays as it came in, so that the search reaches it there as
//     well and improves.  So "nothing changed" holds for every slack up to
//     the highest the search can show it for.
// M4. The outcome is the same for every slack in an interval, and the
//     search finds the interval as it goes.  Before the subtree's first
//     improvement, everything the search has done changed nothing, and
//     changes nothing for any slack up to a bound that each of its tests
//     gives (M3): a row turned down on the bound is turned down for every
//     slack below the sum that passed it.  (A complete assignment that
//     does not improve is never reached without a trace: reason 1 of
//     main.cpp turns its row down first, the final stage being exact at
//     the last column.)  The first
//     improvement comes at the end of a path, and for every slack at least
//     each running total on the path (the rows pass the bound) and above
//     its total (it improves), the search reaches it the same way.  After
//     it minKoltseg no longer depends on the slack at all, and neither does
//     anything the search does.  So for every slack from the least that
//     the first improvement's path needs up to the least bound of the tests
//     before it, the search goes through the same steps to the same
//     outcome: a piece is that interval with the outcome.  With no
//     improvement the interval reaches down without end (M3).
// M5. What the present bounds prove is also a statement over an interval
//     of slack, and goes into the interval the same way:
//       - a row turned down as nothing below it can improve (the reasons
//         that main.cpp's turnedDown tests, settle's Skip) changes nothing
//         for every minKoltseg up to the bound that proved it (where the
//         proof keeps no such bound, minKoltseg as it is, by M3);
//       - a subtree settled (settle's Settled) leaves its first optimum for
//         every minKoltseg above its total and at least every running total
//         on that optimum's way (the proof beside settledWithoutVisit in
//         main.cpp holds for each of them): its first improvement's path
//         needs that much;
//       - a piece found for a child subtree holds for the child's slack in
//         its interval: this subtree's slack is the child's plus the child's
//         cost.
// M6. A piece's interval is kept over minKoltseg itself while the search is
//     in the subtree (koltsegLehetoseg is fixed there), in a frame for each
//     column of the search's path.  A test that changes nothing bounds the
//     frame of its column from above, and a frame hands that bound to its
//     parent, when the parent had had no improvement when it was entered
//     (then both were entered with the same minKoltseg), as it is left or
//     as an improvement below it comes, whichever is first.  An improvement
//     ends the bounding of every frame on the path that had had none, and
//     bounds each from below by what the path from it needs: the running
//     totals on the path below the frame's column and what the improvement
//     itself needs.  A frame left is a piece: its interval less
//     koltsegLehetoseg, and its outcome.
// M7. The rebuilt result is the full search's: a piece is used only for a
//     slack in its interval, where the full search would have gone through
//     the same steps (M4, M5) to the same outcome; the search sets
//     minKoltseg to koltsegLehetoseg + v and Y to X before column i and the
//     piece's rows after, which is what the full search leaves (M2); and
//     everything the search does after that depends only on those (M1).
//
// The table
// ---------
// M8. The pieces live in a table, taken from the heap only once a search has
//     taken `after` steps forward, so that the problems that end sooner
//     (nearly all) run in the memory they always did.  It starts at
//     `firstBytes` and doubles when three quarters of its places hold a
//     piece, up to `mostBytes` (so that, with the old table beside the new
//     while the pieces move over, the search never holds more than one and
//     a half times that): a table only as large as the problem needs, as
//     every page touched the first time costs the run as much as a few
//     hundred steps.  If memory cannot be had, the search goes on with what
//     it has.  A row set's pieces go to one bucket of `ways` places; a
//     piece that meets one of the same row set and outcome, the intervals
//     touching, joins it (both hold, so the union does); otherwise it takes
//     an empty place or that of the piece that stands for the least search
//     (steps forward in its subtree), as a chess engine's table keeps its
//     deepest entries.  A piece pushed out is searched again when it is
//     needed, never guessed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "lib/trace_format.hpp"

namespace memo {

constexpr int Columns = traceformat::MaxColumns;

// Slacks and totals are at most about 20 * 2^31 in size; this is beyond any.
constexpr std::int64_t far = std::int64_t{1} << 62;
// The value of a piece whose subtree changed nothing.
constexpr std::int64_t unchanged = std::numeric_limits<std::int64_t>::min();

// The table's largest size, and the steps before it is taken; the tests
// build the program with other values to run the table small or from the
// start.
#ifndef HOZZA_MEMO_BYTES
#ifdef __EMSCRIPTEN__
#define HOZZA_MEMO_BYTES (16 << 20)  // in a page: memory is the page's too
#else
#define HOZZA_MEMO_BYTES (32 << 20)
#endif
#endif
#ifndef HOZZA_MEMO_AFTER
#define HOZZA_MEMO_AFTER 20000
#endif
constexpr std::size_t mostBytes = HOZZA_MEMO_BYTES;  // 0: no table at all
constexpr std::size_t firstBytes = std::min<std::size_t>(mostBytes, 1 << 20);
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

// Returns the row that piece p gives column c.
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

// What the search keeps of one column of its path while it is in that
// column's subtree (M6): the bounds on minKoltseg found so far.
struct Frame {
    std::int64_t lo, hi;
    std::int64_t running;  // koltsegLehetoseg on entering the column
    std::int64_t slack;    // and minKoltseg less that
    bool improved;         // an improvement came since it was entered: bounding has ended
    bool bounds;           // its bounds hold for its parent's minKoltseg too (handed over on leaving or improving)
    std::uint64_t start;   // steps forward when it was entered
};

struct Memo {
    bool on = false;         // the search is untraced from its start and does not aim at the optimum
    std::uint32_t used = 0;  // the rows of the columns before the current one
    std::uint64_t steps = 0;
    std::array<Frame, Columns + 2> frame;
    Piece* places = nullptr;  // the table, once it is taken (M8)
    std::size_t buckets = 0;
    std::size_t held = 0;     // places that hold a piece
    bool full = false;        // the table is as large as it may be, or cannot grow
    // What it did, for the benchmark.
    std::uint64_t found = 0;
    std::size_t peakBytes = 0;  // the most memory it held at once
    Memo() = default;
    Memo(const Memo&) = delete;
    Memo& operator=(const Memo&) = delete;
    ~Memo() { std::free(places); }
};

inline std::uint32_t bit(int row) { return std::uint32_t{1} << (row - 1); }

// Returns the first place of the bucket of row set key, in a table of
// buckets buckets.
inline Piece* bucketOf(Piece* places, std::size_t buckets, std::uint32_t key) {
    const std::uint64_t hash = (key * std::uint64_t{0x9E3779B97F4A7C15}) >> 32;
    return places + (hash * buckets >> 32) * ways;
}

// Starts the memo for a search, on or off.
inline void begin(Memo& memo, bool on) {
    memo.on = on;
    memo.used = 0;
}

inline void grow(Memo& memo);

// The search steps forward: the current column takes row.  Counts the step,
// and takes the table once a search has made enough (M8).
inline void forward(Memo& memo, int row) {
    if (!memo.on) return;
    memo.used |= bit(row);
    if (++memo.steps >= after && memo.places == nullptr && !memo.full) grow(memo);
}

// The search steps back to a column that held row: it is free again.
inline void back(Memo& memo, int row) {
    if (memo.on && row > 0) memo.used &= ~bit(row);
}

// The search enters column i afresh, with the running total running and
// the bound minKoltseg.
inline void enter(Memo& memo, int i, std::int64_t running, std::int64_t minKoltseg) {
    if (!memo.on) return;
    Frame& f = memo.frame[static_cast<std::size_t>(i)];
    f.lo = -far;
    f.hi = far;
    f.running = running;
    f.slack = minKoltseg - running;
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
// ends the bounding of the frames on the path that had had no improvement,
// each bounded from below by what the path from it needs (M6).
inline void improved(Memo& memo, int i, std::int64_t least) {
    if (!memo.on) return;
    for (int c = i; c >= 1 && !memo.frame[static_cast<std::size_t>(c)].improved; --c) {
        Frame& f = memo.frame[static_cast<std::size_t>(c)];
        // Its bounds so far hold for its parent too, which, having had no
        // improvement either, has had none since f was entered.
        if (c > 1 && f.bounds) atMost(memo, c - 1, f.hi);
        f.lo = least;
        f.improved = true;
        least = std::max(least, f.running);  // the bound test of the row that the column before takes
    }
}

// Puts piece p in its bucket of places (of buckets buckets): joined to one of
// the same row set and outcome that touches it, or in an empty place, or in
// that of the least work (M8).  Returns whether it took an empty place.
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
    memo.peakBytes = std::max(memo.peakBytes, bytes + memo.buckets * ways * sizeof(Piece));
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

// The search leaves column i, having searched its subtree; minKoltseg and
// Y are as the subtree leaves them.  Hands the frame's upper bound to the
// parent (M6), and keeps the piece of column i's row set (memo.used), which
// it also writes into p; returns whether it made one.
inline bool leave(Memo& memo, int i, int M, std::int64_t minKoltseg, const std::array<int, Columns + 1>& Y,
                  Piece& p) {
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

// Finds the piece of row set key that holds for slack, if any.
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
