// The search without a trace (untraced.hpp): the reasons it passes rows by,
// each with why the result stays the traced search's, byte for byte.
//
// What every reason rests on.  The traced search (the full search) turns a
// row down when the running total with its cost exceeds minKoltseg; a
// complete assignment replaces Y only when its total is strictly below
// minKoltseg when it is reached; and minKoltseg never rises.  So an
// assignment below row j can change the result only if it totals below the
// minKoltseg of that moment and its running total after each of its columns
// stays within minKoltseg.  Each reason keeps this invariant:
//
// R0. At the top of every pass, the full search, continued from the present
//     state (X, i, koltsegLehetoseg, minKoltseg, Y), ends with the result
//     that the full search from the start ends with.
//
// Nothing is passed by while the trace is on: a trace shows every step.

#include "untraced.hpp"

#include <algorithm>
#ifdef HOZZA_STATS
#include <chrono>
#endif

#include "checks.hpp"
#include "trace.hpp"

namespace {

// When the table pays.  The bounds' work is counted in steps forward, walks
// to a subtree's first optimum (two each) and rows weighed (a quarter
// each), a unit costing about as much as a thousand of the table's 2^N * N
// steps (on the benchmark's machine, 0.3 to 0.45 us a unit at 20 rows on
// the slow problems of every kind, 4.7 to 7.5 ms the table, as busy as the
// machine is).  Going on with the bounds until their work has cost what the
// table would, then making it, never costs more than twice the better of
// the two choices: a search that ends with the bounds alone before then
// costs what it costs, and one that ends later has spent at most the
// table's cost besides the table, which it would have paid for it at the
// start.  The search after the table, bounded by its pieces, is counted on
// neither side.
std::uint64_t tableAfter(int N) {
#ifdef HOZZA_TABLE_AFTER
    (void)N;
    return HOZZA_TABLE_AFTER;
#else
    const int rows = std::max(N, 5);  // the table has at least 2^5 sets
    return (std::uint64_t{1} << rows) * static_cast<std::uint64_t>(rows) / 700;
#endif
}

// Built with HOZZA_EXHAUSTIVE defined (the benchmark does, to time the full
// search), the run without a trace passes no row by.
#ifdef HOZZA_EXHAUSTIVE
const bool skipping = false;
#else
const bool skipping = true;
#endif

// Built with HOZZA_NO_PIECES defined (a test's reference), the run with the
// table steps into every row that fits, as it did before the pieces.
#ifdef HOZZA_NO_PIECES
const bool withPieces = false;
#else
const bool withPieces = true;
#endif

// Reason 1: whether even the cheapest completion of row j, whose running
// total with its cost is withRowJ, reaches minKoltseg (the final stage's
// bound, exact where the stage ends at column i): nothing below row j then
// totals below minKoltseg, for any costs, so nothing there could replace Y or
// lower minKoltseg, and skipping it changes neither, nor the order in which
// the rest of the search is visited.  It holds for every minKoltseg up to
// the one returned in upTo (lib/memo.hpp, M5).
bool completionTooDear(const bound::Bounds& bounds, int i, int j, std::int64_t withRowJ, std::int64_t minKoltseg,
                       std::int64_t& upTo) {
    const bound::Stage& total = bounds.node[i].final;
    if (!total.feasible) {  // no completion at all, whatever minKoltseg
        upTo = memo::far;
        return true;
    }
    const std::int64_t least = withRowJ + bound::restOf(total, i, j);
    upTo = bound::noImprovementUpTo(least);
    return least >= minKoltseg;
}

// Where the memo holds a piece (lib/memo.hpp), or settle settles a row:
// minKoltseg and Y as the full search leaves the subtree below row j of
// column s.i, its last improvement being the total `total` and the rows of
// `rows` from column s.i + 1 on.
void leaveWith(SearchState& s, int j, std::int64_t total, const problem::Assignment& rows) {
    s.minKoltseg = total;
    for (int c = 1; c < s.i; ++c) s.Y[c] = s.X[c];
    s.Y[s.i] = j;
    for (int c = s.i + 1; c <= problem::Columns; ++c) s.Y[c] = rows[c];
}

}  // namespace

void Untraced::beforeScan(const SearchState& s) {
    if (!begun_) {
        begun_ = true;
        tracedAtStart_ = traceIsOn();
        tableAfter_ = tableAfter(s.N);
        memo_.on = skipping && !tracedAtStart_ && s.M > 0;  // with the search from its start
    }
    s_ = &s;
    on_ = skipping && !traceIsOn();
#ifdef HOZZA_STATS
    lowered_ += s.minKoltseg < lastMin_;
    lastMin_ = s.minKoltseg;
#endif
    if (!on_) return;
    // A trace that stopped mid-way goes on as fast as it can: a reader that
    // left must not keep the program waiting for the rest of the search.
    if (!tableMade_ && !tableRefused_ && (tracedAtStart_ || boundsWork() + 1 > tableAfter_)) makeTable(s);
    if (tableMade_) {
        taken_ = 0;
        for (int c = 1; c < s.i; ++c) taken_ |= need::bit(s.X[c]);
        return;
    }
    if (!bounds_.node[s.i].made) bound::makeNodes(s.tabla, s.N, s.M, s.X, s.i, bounds_);
    if (s.X[s.i] == 0) memo::enter(memo_, s.i, s.koltsegLehetoseg);
}

// The node of the new column needs no unmaking here: a scan without a trace
// steps into a row only once settle has let it through, and settling the row
// (beginChild) unmade it; a traced scan makes no node, and every traced scan
// comes before every other, as a trace that stops never starts again.
std::uint64_t Untraced::boundsWork() const { return steps_ + 2 * bounds_.learnt.walked + weighed_ / 4; }

void Untraced::steppedForward(int melyik) {
    ++steps_;
    memo::forward(memo_, melyik);
}

// What the memo follows of the search (lib/memo.hpp, M6): the subtree of
// the column it leaves, and the row of the column it steps back to, which
// is free again.
void Untraced::steppedBack() {
    if (!memo_.on) return;
    memo::Piece piece;
    if (memo::leave(memo_, s_->i, s_->M, s_->minKoltseg, s_->Y, piece))
        checks::piece(*s_, memo_.frame[static_cast<std::size_t>(s_->i)].running, piece);
    memo::back(memo_, s_->X[s_->i - 1]);
}

// A complete assignment reached without a trace improves (main.cpp), for
// every minKoltseg above its total; the search steps back from it next.
void Untraced::completed(std::int64_t total, bool improves) {
    if (!memo_.on) return;
    if (improves) memo::improved(memo_, s_->M, problem::leastBound(total) + problem::improvementMargin);
    memo::back(memo_, s_->X[s_->M]);
}

// The cut turns the row down for every minKoltseg below its running total.
void Untraced::cutOnTheBound(int j) {
    if (memo_.on && on_) memo::atMost(memo_, s_->i, bound::turnedDownUpTo(s_->koltsegLehetoseg + s_->tabla[j][s_->i]));
}

// The build without the pieces, the tests' reference on problems whose
// every row weighed holds the next of many improvements, is not checked row
// by row: that would search each subtree in full at each of them.
bool Untraced::turnDownOrSettle(SearchState& s, int j, std::int64_t withRowJ) {
#ifdef HOZZA_CHECKS
    const SearchState before = s;
    const bool passedBy = decide(s, j, withRowJ);
    if (withPieces) checks::row(before, s, j, passedBy, tableMade_);
    return passedBy;
#else
    return decide(s, j, withRowJ);
#endif
}

bool Untraced::decide(SearchState& s, int j, std::int64_t withRowJ) {
    if (!tableMade_) return turnDownOrSettleByBounds(s, j, withRowJ);
    if ((taken_ & need::bit(j)) != 0) return true;  // taken
    // Reason 3, the table: the subtree below row j changes nothing when the
    // least slack that its row set needs, with row j's cost, is more than
    // the slack (lib/need.hpp, D3).  Then minKoltseg stays as it was in there,
    // every test the full search makes there fails as it would have, and
    // nothing is taken: skipping it leaves the state the full search leaves,
    // which keeps R0.
    const int cost = s.tabla[j][s.i];
    const std::int64_t slack = s.minKoltseg - s.koltsegLehetoseg;
    if (!need::fits(table_, pieces_, taken_, j, cost, slack)) return true;
    // Reason 4, the pieces: a row that fits is settled by what the full
    // search leaves its subtree with, G of its row set at the slack it is
    // entered with, and the rows of the last improvement in there
    // (lib/pieces.hpp, D6 to D8): minKoltseg becomes the running total with
    // row j plus G, and Y those rows after X's, as the full search leaves
    // them on stepping back out of it; which keeps R0.  Where not even one
    // piece can be had (D13), the search steps into the row instead, which
    // the table bounds by improvements * M steps forward, each on the way
    // to the first improvement below it.
    //
    // The bound on the whole run, which this keeps.  Once the table is made
    // no step forward is taken: every row a scan meets is turned down or
    // settled, so the search only steps back, scanning each column's rows
    // after the one it holds once, at most N * M rows in all.  A settled row
    // costs one look-up of a piece and, to rebuild its rows, the fold made
    // again at each column below it, at most N * M more (D8), besides the
    // folds that make the pieces it needs: a fold weighs at most N rows, and
    // a piece is made once (D9).  With the bounds before the table (at most
    // the table's cost, tableAfter) and the table's own 2^N * N, the run
    // costs at most about
    //     2 * 2^N * N  +  pieces * N  +  (N * M)^2
    // steps, whatever the costs and however many improvements the full
    // search would make; pieces is the number of pieces made, at most a few
    // for each row set met.
    if (!withPieces) return false;
    std::int64_t value = 0;
    problem::Assignment rows{};
    const bool marked = table_.optimaSought;
    if (!need::outcome(table_, s.tabla, pieces_, taken_ | need::bit(j), slack - cost, value, rows)) return false;
    if (table_.optimaSought && !marked) checks::table(table_, pieces_, s.tabla);  // the sets marked (D11)
    s.minKoltseg = withRowJ + value;
    for (int c = 1; c < s.i; ++c) s.Y[c] = s.X[c];
    s.Y[s.i] = j;
    for (int c = s.i + 1; c <= table_.columns; ++c) s.Y[c] = rows[c];
    return true;
}

// The bounds' reasons, in the order of their cost: a row that an earlier
// column holds is turned down first, as the full search's Rossz_eset would
// turn it down; a row is settled only once it is known to be free.  Each
// tells the memo for which minKoltseg it holds (lib/memo.hpp, M5).
bool Untraced::turnDownOrSettleByBounds(SearchState& s, int j, std::int64_t withRowJ) {
    if (!bounds_.node[s.i].free.has[j]) return true;  // taken: so for every minKoltseg
    ++weighed_;
    std::int64_t upTo = 0;
    if (completionTooDear(bounds_, s.i, j, withRowJ, s.minKoltseg, upTo)) {
        memo::atMost(memo_, s.i, upTo);
        return true;
    }
    return knownBelow(s, j, withRowJ) || settledWithoutVisit(s, j, withRowJ);
}

// Reason 2, the subtree known: whether the memo holds what the full search
// leaves below row j for the slack it enters it with (lib/memo.hpp, M7).
// Then this is what it leaves on stepping back: minKoltseg and Y as the
// piece rebuilds them, or as they were.
bool Untraced::knownBelow(SearchState& s, int j, std::int64_t withRowJ) {
    const memo::Piece* piece = memo::find(memo_, memo_.used | memo::bit(j), s.minKoltseg - withRowJ);
    if (piece == nullptr) return false;
    memo::atMost(memo_, s.i, piece->hi >= memo::far ? memo::far : withRowJ + piece->hi);
    if (piece->value == memo::unchanged) return true;
    problem::Assignment rows{};
    for (int c = s.i + 1; c <= bounds_.plan.columns; ++c) rows[c] = memo::rowOf(*piece, c);
    leaveWith(s, j, withRowJ + piece->value, rows);
    // The piece's least slack, and the cut that row j itself passes.
    memo::improved(memo_, s.i, std::max(withRowJ + piece->lo, problem::leastBound(withRowJ)));
    return true;
}

// Reason 3, the subtree settled: whether what the full search would find
// below row j is known without a visit (bound/settle.hpp).  Then this is what
// it would leave on stepping back, the lowest total below row j as
// minKoltseg and its first assignment in Y.
//
// Why that leaves the result as the full search has it, for any costs: say
// the subtree below row j has the lowest total O < minKoltseg, A is its
// first assignment of total O in the search's order, and every running
// total on A's way is at most both minKoltseg and P, a lower bound on every
// total the search can reach below row j before A (settle takes P from the
// rows it passes over on A's way).  In the subtree, minKoltseg only falls
// to totals reached there, and before A those are P or more: when each of
// A's rows is entered, minKoltseg is at least its running total, so the
// full search turns none of them down and reaches A.  Nothing before A in
// the subtree totals O or less, so A replaces Y and minKoltseg becomes O,
// and nothing after A is below O.  So the full search leaves the subtree
// with minKoltseg O and Y = A, and with the later columns cleared, whatever
// it met in there; and that is all the rest of the search depends on.
// settle's Skip is reason 1 made exact for the row, or a clamped stage
// (bound/stage.hpp, S6) past minKoltseg: every path below row j is turned
// down by the full search at or before the column where that stage ends, at
// a column with a negative cost, as minKoltseg will be no higher then.
bool Untraced::settledWithoutVisit(SearchState& s, int j, std::int64_t withRowJ) {
    const int i = s.i;
    const bound::Context context{bounds_.plan, s.tabla, bounds_.learnt};
    const bound::Settlement settled =
        bound::settle(context, bounds_.node[i], {j, withRowJ, s.minKoltseg}, bound::nextNode(bounds_, i));
    if (settled.verdict == bound::Verdict::Skip) memo::atMost(memo_, i, settled.skipsUpTo);
    if (settled.verdict != bound::Verdict::Settled) return settled.verdict == bound::Verdict::Skip;
    leaveWith(s, j, settled.total, settled.rows);
    memo::improved(memo_, i, settled.settlesFrom);
    return true;
}

void Untraced::makeTable(const SearchState& s) {
#ifdef HOZZA_STATS
    const auto start = std::chrono::steady_clock::now();
#endif
    memo::end(memo_);  // its memory for the table's
    const bool made = need::build(table_, s.tabla, s.N, s.M);
#ifdef HOZZA_STATS
    tableMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
#endif
    if (!made) {
        tableRefused_ = true;
        return;
    }
    checks::table(table_, pieces_, s.tabla);
    tableMade_ = true;
}
