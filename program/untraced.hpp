// untraced.hpp - what the search does without a trace: it passes by every
// row whose subtree cannot change its result, so that the answer, byte for
// byte the traced search's, comes in milliseconds.  The search (main.cpp)
// asks this object before each scan of a column and for each row that its
// own tests let through; the reasons and their proofs are in untraced.cpp.
//
// Two ways of passing rows by, one after the other:
//   - the bounds (lib/bound.hpp): lower bounds on what the columns left can
//     cost, made anew at each column of the search's path, and what settles
//     a subtree without a visit, with the memo of the subtrees they have
//     searched (lib/memo.hpp).  Nearly every problem ends with them alone
//     in about a millisecond;
//   - the table of the least slack each row set needs (lib/need.hpp), made
//     once the bounds' steps, walks and rows weighed have cost as much as
//     making it would (about 2^N * N / 1000 steps' worth), or at once when a trace that was
//     being written stops; with it, what each row's subtree ends with, a
//     piece of a step function of the slack (lib/pieces.hpp).  Every row is
//     then settled without a visit: at most 2^N * N steps for the table and
//     pieces * N for the folds, whatever the costs and however many
//     improvements the full search would make.
#pragma once

#include <cstdint>

#include "lib/bound.hpp"
#include "lib/memo.hpp"
#include "lib/pieces.hpp"
#include "state.hpp"

// Built with HOZZA_TABLE_AFTER defined (the tests' builds, with 0: the
// table from the first step), the steps forward that a search without a
// trace from its start takes with the bounds alone before it makes the
// table (counted by boundsWork); otherwise as many as the table would cost
// (untraced.cpp).
// Built with HOZZA_NO_PIECES (a test's build), the search steps into every
// row that the table lets through, as it did before the pieces.

class Untraced {
public:
    // Before the scan of column s.i: whether it may pass rows by (the trace
    // is off), and what it consults for them made.
    void beforeScan(const SearchState& s);
    bool on() const { return on_; }
    // Column s.i takes row melyik, and the search steps forward.
    void steppedForward(int melyik);
    // The search steps back from column s.i, whose row is cleared next.
    void steppedBack();
    // A complete assignment of that total, which improves or not.
    void completed(std::int64_t total, bool improves);
    // The cut turns row j of column s.i down (main.cpp's turnDownOrSettle).
    void cutOnTheBound(int j);
    // For a row j that the traced search would now check for being taken
    // (it has a cost for column s.i, and withRowJ, the running total with
    // it, is within minKoltseg): whether the search goes past it, as it is
    // taken or its subtree cannot change the result.  Where a subtree's
    // outcome is known without a visit, settles it: sets minKoltseg and Y as
    // the traced search leaves them on stepping back out of it.
    bool turnDownOrSettle(SearchState& s, int j, std::int64_t withRowJ);

    // What the run did, for the benchmark's build (HOZZA_STATS).
    std::uint64_t steps() const { return steps_; }
    bool tableMade() const { return tableMade_; }
    double tableMs() const { return tableMs_; }
    const need::Pieces& pieces() const { return pieces_; }
    std::uint64_t walked() const { return bounds_.learnt.walked; }
    std::uint64_t weighed() const { return weighed_; }
    std::uint64_t remembered() const { return memo_.found; }  // subtrees the memo knew
    // The times minKoltseg was found lower at the top of a pass: without the
    // pieces, the improvements the full search makes.
#ifdef HOZZA_STATS
    std::uint64_t lowered() const { return lowered_; }
#endif

private:
    bool decide(SearchState& s, int j, std::int64_t withRowJ);
    bool turnDownOrSettleByBounds(SearchState& s, int j, std::int64_t withRowJ);
    bool knownBelow(SearchState& s, int j, std::int64_t withRowJ);
    bool settledWithoutVisit(SearchState& s, int j, std::int64_t withRowJ);
    void makeTable(const SearchState& s);
    std::uint64_t boundsWork() const;  // what the bounds have done, in steps forward

    const SearchState* s_ = nullptr;  // the search's state, as the last scan had it
    bool on_ = false;
    bool begun_ = false;        // the first scan has been made
    bool tracedAtStart_ = false;
    bool tableMade_ = false;
    bool tableRefused_ = false;  // no memory for it: the bounds go on alone
    std::uint64_t steps_ = 0;
    std::uint64_t weighed_ = 0;  // rows the bounds weighed past being free
#ifdef HOZZA_STATS
    std::uint64_t lowered_ = 0;
    std::int64_t lastMin_ = problem::Ceiling;
#endif
    std::uint64_t tableAfter_ = 0;  // the bounds' work before the table (boundsWork)
    double tableMs_ = 0;         // the time making the table took
    need::RowBits taken_ = 0;    // the rows of columns 1..i-1, once the table is made
    need::NeedTable table_;
    need::Pieces pieces_;  // what the subtrees of row sets end with, found as the run needs them
    memo::Memo memo_;  // what the bounds' subtrees came to, until the table is made
    bound::Bounds bounds_;  // not value-initialized: that would clear 144 KB of nodes and stages first
};
