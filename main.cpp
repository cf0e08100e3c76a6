// hozzarendeles - one minimum-cost assignment problem, solved by depth-first
// backtracking with a cost bound.
//
// Standard input:  N and M, then for each row 1..N its pair count and that
//                  many (column, cost) pairs.  Cost 0 means "not allowed".
// Standard output: the lowest total and the row chosen for each column, or -1
//                  when no assignment costs less than 100000.
// Standard error:  a trace of the whole run: the banner "Feloz", an echo of
//                  the cost table, and one line for every step of the search.
//
// The search gives the columns 1..M, in turn, the first row that has a cost
// for the column, keeps the running total within the best total found so far
// and is not taken by an earlier column; when a column has no such row left it
// steps back to the column before, which resumes after the row it held.  Rows
// are tried in increasing order, so assignments come in lexicographic order.
//
// When nobody reads the trace (standard error is /dev/null, or a trace write
// failed), the search also does without what cannot change its result: rows
// whose subtree holds nothing it would take, and subtrees whose outcome is
// known without a visit (bound.hpp gives the bounds; the tests that
// turnedDown makes, each with its reason, say why the result stays the full
// search's).
//
// Glossary: the program's names are Hungarian.
//   Feloz            the banner, the first line of every trace (a clipped
//                    word, kept as the fixed marker it has always been)
//   tabla            "table": the cost table, tabla[row][column]
//   TablaTipus       "table type": the type of tabla
//   TombTipus        "array type": one row number per column
//   X                the current, partial assignment: X[c] is column c's row
//   Y                the best complete assignment found so far
//   Rossz_eset       "bad case": whether a row is taken by an earlier column
//   Jo_eset_kereses  "search for a good case": the next row for a column
//   masolForrasCel   "copy source target": copies X into Y
//   minKoltseg       "minimum cost": the best total so far, also the bound
//   koltsegLehetoseg "cost possibility": the running cost of the columns
//                    before the current one
//   maxOsszeg        "maximum sum": the ceiling, 100000; no total at or above
//                    it is a result
//   VAN              "there is": whether a row was found
//   melyik           "which": the row found
//   vissza           "back": in the trace, the search steps back a column
//   ITT              "here": in the trace, a complete assignment and its total

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <limits>
#include <string_view>
#include <type_traits>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/bound.hpp"
#include "memo.hpp"
#include "lib/trace_format.hpp"

const int MaxN = traceformat::MaxRows;     // highest row number
const int MaxM = traceformat::MaxColumns;  // highest column number

// tabla[r][c]: the cost of giving column c to row r, 0 meaning not allowed.
// Column 0 holds each row's pair count; row 0 stays all zero.
using TablaTipus = std::array<std::array<int, MaxM + 1>, MaxN + 1>;
// X[c]: the row given to column c, 0 for none; entry 0 stays 0.
using TombTipus = std::array<int, MaxM + 1>;

// ---------------------------------------------------------------------------
// What the search uses, defined further down.

// The trace goes to standard error while this is true.  It is switched off at
// start when standard error is /dev/null, and for good when a trace write
// fails (standard error closed or full): the search and its result never
// depend on the trace.  This flag is the program's only mutable state outside
// main.
bool traceOn = true;

// A trace line: a fixed label and one integer, or a bare word.  Each line is
// formed whole and handed to the kernel in one write(2), so it is out the
// moment it is complete; the standard streams would buffer it or split it.
void traceLine(std::string_view label, std::int64_t value);
void traceLine(std::string_view word);
void trace(std::string_view label, std::int64_t value) {
    if (traceOn) traceLine(label, value);
}
void trace(std::string_view word) {
    if (traceOn) traceLine(word);
}

// The bounds that let a run without a trace turn down rows that cannot change
// its result (bound.hpp) work on the program's own table and assignments.
static_assert(std::is_same_v<TablaTipus, bound::Table>);
static_assert(std::is_same_v<TombTipus, bound::Assignment>);

// Built with HOZZA_EXHAUSTIVE defined (the benchmark does, to time the full
// search), the run without a trace turns no row down on the bound.
#ifdef HOZZA_EXHAUSTIVE
const bool skipping = false;
#else
const bool skipping = true;
#endif

// ---------------------------------------------------------------------------
// The search.

// Returns whether row j is already taken by one of the columns 1..i-1.
// Writes "  k:" with 1, then "  k:" with each further column it compares, up
// to the one holding row j or up to i: at least one line, even for i = 1.
bool Rossz_eset(int i, const TombTipus& X, int j) {
    int k = 1;
    trace(traceformat::Check, k);
    while (k < i && X[k] != j) {
        ++k;
        trace(traceformat::Check, k);
    }
    return k < i;
}

// What the run without a trace keeps beside the search's own variables, to
// pass rows by whose subtrees cannot change its result: the bounds of the
// columns on the search's path (bound.hpp) and the pieces of the subtrees
// searched so far (memo.hpp).
struct Shortcuts {
    bound::Bounds bounds;  // not value-initialized: that would clear 144 KB of nodes and stages first
    memo::Memo memo;
};

// Why the run without a trace may pass a row by: the reasons below, each of
// which leaves the result byte for byte the full search's.  What they rest
// on: the full search turns a row down when the running total with its cost
// exceeds minKoltseg, a complete assignment replaces Y only when its total is
// strictly below minKoltseg when it is reached, and minKoltseg never rises.
// So an assignment below row j can change the result only if it totals
// below the current minKoltseg and its running total after each of its
// columns stays within minKoltseg.  Each reason also tells the memo for
// which minKoltseg it holds (memo.hpp, M4).

// Reason 1, and reason 3 where the search aims at the optimum: whether even
// the cheapest completion of row j, whose running total with its cost is
// withRowJ, is too dear to matter.
//
// 1. It reaches minKoltseg (the final stage's bound): nothing below row j
//    totals below minKoltseg, for any costs.
// 3. Only when the search has had no trace from its start and no cost is
//    negative (bounds.aimed): it totals more than the optimum O.  With no
//    negative cost a running total never falls, so every running total of
//    an assignment of total O is at most O, and minKoltseg, a total that was
//    reached, is never below O: the full search turns none of its rows down
//    on the bound.  It therefore reaches A, the first assignment of total O
//    in its order, whatever it found before; nothing before A totals O or
//    less, so A replaces Y and minKoltseg becomes O, and nothing after A is
//    below O: the result is (O, A), or -1 when O is at the ceiling or above.
//    Skipping rows that lead only to totals above O skips no assignment of
//    total O, and A's rows are turned down by none of the reasons (by 1 only
//    if minKoltseg were already O, which only an assignment of total O
//    before A could make it), so this search too reaches A first among the
//    assignments of total O, and its result is (O, A) as well.  What it
//    skips may hold improvements above O, found by the full search on its
//    way: they only lowered minKoltseg in the meantime, which A's rows never
//    depended on.  (The memo is off then: this is not the full search's
//    outcome subtree by subtree.)
bool completionTooDear(Shortcuts& s, int i, int j, std::int64_t withRowJ, std::int64_t minKoltseg) {
    const bound::Stage& total = s.bounds.node[i].final;
    if (!total.feasible) return true;  // no completion at all, whatever minKoltseg
    const std::int64_t least = withRowJ + bound::restOf(total, i, j);
    if (least >= minKoltseg) {  // 1
        memo::atMost(s.memo, i, least);
        return true;
    }
    return s.bounds.aimed && least > s.bounds.optimum;  // 3
}

// Reason 2: whether, for some column q further on that has a negative cost,
// even the cheapest way to fill the columns up to q, counting a negative
// cost at q as 0, takes the running total past minKoltseg (a clamped stage
// that ends at q, whose value is that least count or, while some of its
// augmenting paths are put off, a lower bound on it).  That count is the
// larger of the running totals before and after q, so every path below row
// j is turned down by the full search at or before column q, as minKoltseg
// will be no higher then.  Nothing below row j could then have replaced Y or
// lowered minKoltseg, so skipping it changes neither, nor the order in which
// the rest of the search is visited.  Holds for any costs.
bool turnedDownBeforeANegativeCost(Shortcuts& s, int i, int j, std::int64_t withRowJ,
                                   std::int64_t minKoltseg) {
    const bound::Node& node = s.bounds.node[i];
    for (int n = 0; n < node.clampedCount; ++n) {
        const bound::StageRef& prefix = node.clamped[n];
        if (!prefix.feasible) return true;  // no way to fill them at all
        const std::int64_t least = withRowJ + bound::restOf(node, prefix, i, j);
        if (least > minKoltseg) {
            memo::atMost(s.memo, i, least - 1);
            return true;
        }
    }
    return false;
}

// Whether the memo holds the subtree below row j for the slack it would be
// entered with (memo.hpp): then this is what the full search would leave on
// stepping back, minKoltseg and Y as the piece rebuilds them (M7).
bool knownBelow(Shortcuts& s, int i, int j, std::int64_t withRowJ, const TombTipus& X,
                std::int64_t& minKoltseg, TombTipus& Y) {
    const memo::Piece* piece = memo::find(s.memo, s.memo.used | memo::bit(j), minKoltseg - withRowJ);
    if (piece == nullptr) return false;
    memo::atMost(s.memo, i, withRowJ + piece->hi);
    if (piece->value != memo::unchanged) {
        minKoltseg = withRowJ + piece->value;
        for (int c = 1; c < i; ++c) Y[c] = X[c];
        Y[i] = j;
        for (int c = i + 1; c <= s.bounds.plan.columns; ++c) Y[c] = memo::rowOf(*piece, c);
        memo::improved(s.memo, i, withRowJ + std::max<std::int64_t>(piece->lo, 0));
    }
    return true;
}

// Whether the run without a trace is done with row j of column i without
// stepping into it, where withRowJ is the running total with row j's cost.
// Either nothing below row j totals below minKoltseg (the exact bound, for a
// row that the cheap ones let through), or what the full search would find
// there is known: then this is what it would leave on stepping back, the
// lowest total below row j as minKoltseg and its first assignment in Y.
//
// Why the second leaves the result as the full search has it, for any costs:
// say the subtree below row j has the lowest total O < minKoltseg, A is its
// first assignment of total O in the search's order, and every running total
// on A's way is at most both minKoltseg and P, a lower bound on every total
// the search can reach below row j before A (settle takes P from the rows it
// passes over on A's way).  In the subtree, minKoltseg only falls to totals
// reached there, and before A those are P or more: when each of A's rows is
// entered, minKoltseg is at least its running total, so the full search
// turns none of them down and reaches A.  Nothing before A in the subtree
// totals O or less, so A replaces Y and minKoltseg becomes O, and nothing
// after A is below O.  So the full search leaves the subtree with minKoltseg
// O and Y = A, and with the later columns cleared, whatever it met in there;
// and that is all the rest of the search depends on.  It holds for every
// minKoltseg above O and at least every running total on A's way.
bool settledWithoutVisit(Shortcuts& s, int i, int j, std::int64_t withRowJ, const TablaTipus& tabla,
                         const TombTipus& X, std::int64_t& minKoltseg, TombTipus& Y) {
    std::int64_t total = 0;
    std::int64_t highest = 0;
    std::int64_t noOpUpTo = 0;
    TombTipus rows{};
    switch (bound::settle(s.bounds.plan, tabla, s.bounds.node[i], j, withRowJ, minKoltseg, total, highest,
                          noOpUpTo, rows, bound::nextNode(s.bounds, i), s.bounds.learnt)) {
    case bound::Verdict::Visit:
        return false;
    case bound::Verdict::Skip:
        memo::atMost(s.memo, i, std::min(noOpUpTo, memo::far));
        return true;
    case bound::Verdict::Settled:
        minKoltseg = total;
        for (int c = 1; c < i; ++c) Y[c] = X[c];
        for (int c = i; c <= MaxM; ++c) Y[c] = rows[c];
        memo::improved(s.memo, i, std::max(total + 1, highest));
        return true;
    }
    return false;
}

// The full search's test on the bound: whether the running total with row
// j's cost, withRowJ, passes minKoltseg.  A row turned down so is turned
// down for every minKoltseg below withRowJ (memo.hpp, M4); one let through
// bounds nothing by itself.
bool overTheBound(memo::Memo& memo, int i, std::int64_t withRowJ, std::int64_t minKoltseg) {
    if (withRowJ <= minKoltseg) return false;
    memo::atMost(memo, i, withRowJ - 1);
    return true;
}

// Whether row j does not take column i: the full search's three tests, in
// the order that decides the trace (a row without a cost for the column, or
// one that would take the running total past minKoltseg, is turned down
// before Rossz_eset runs, so only the rows that pass both get "  k:" lines).
// With untraced (the trace is off and the bounds of column i are made) the
// reasons to pass a row by follow; they run only where Rossz_eset would write
// nothing, so their place changes no trace.  A row that an earlier column
// holds is turned down first, as Rossz_eset would turn it down, which is
// then not asked; a row is settled only once it is known to be free.
bool turnedDown(int i, int j, const TombTipus& X, const TablaTipus& tabla, std::int64_t& minKoltseg,
                std::int64_t koltsegLehetoseg, bool untraced, Shortcuts& s, TombTipus& Y) {
    if (tabla[j][i] == 0) return true;  // no cost
    const std::int64_t withRowJ = koltsegLehetoseg + tabla[j][i];
    if (overTheBound(s.memo, i, withRowJ, minKoltseg)) return true;
    if (!untraced) return Rossz_eset(i, X, j);  // taken
    if (!s.bounds.node[i].free.has[j]) return true;  // taken
    return completionTooDear(s, i, j, withRowJ, minKoltseg) ||
           turnedDownBeforeANegativeCost(s, i, j, withRowJ, minKoltseg) ||
           knownBelow(s, i, j, withRowJ, X, minKoltseg, Y) ||
           settledWithoutVisit(s, i, j, withRowJ, tabla, X, minKoltseg, Y);
}

// Finds the first row after X[i] that may take column i, and returns it in j
// with VAN true; when none is left, VAN is false and j is N+1.
// Writes " j:" with each row it considers, from X[i]+1 up to the one it
// returns (or N+1), and through Rossz_eset the "  k:" lines of each row it
// checks for being taken.  Untraced, it may also settle rows or find them in
// the memo, which sets minKoltseg and Y as the full search would on leaving
// them.
void Jo_eset_kereses(int N, const TombTipus& X, int i, const TablaTipus& tabla,
                     std::int64_t& minKoltseg, std::int64_t koltsegLehetoseg, bool untraced,
                     Shortcuts& shortcuts, TombTipus& Y, bool& VAN, int& j) {
    j = X[i] + 1;
    trace(traceformat::Candidate, j);
    while (j <= N && turnedDown(i, j, X, tabla, minKoltseg, koltsegLehetoseg, untraced, shortcuts, Y)) {
        ++j;
        trace(traceformat::Candidate, j);
    }
    VAN = j <= N;
}

// Built with HOZZA_CHECKS (the tests' builds of the program with the memo
// from the first step, and CI's checked build), every piece of the memo is
// held, as it is kept, against a full search of its subtree made afresh by
// plain recursion, at the ends of its interval and where it was entered:
// the same outcome, or the program aborts.  Only for subtrees of a few
// columns, and for the first few thousand pieces, so that the check stays
// quick.  So is the claim that, with the memo on, every complete assignment
// reached improves.
#ifdef HOZZA_CHECKS
// The full search of columns c..M below the rows in used, with the running
// total `running` and the bound `bound` (both relative to where it starts),
// as Jo_eset_kereses and the loop in main make it.  Leaves in bound the
// last improvement and in rows its rows, as the search leaves minKoltseg
// and Y.
void searchAfresh(const TablaTipus& tabla, int N, int M, int c, std::uint32_t used, std::int64_t running,
                  std::int64_t& bound, TombTipus& path, TombTipus& rows) {
    for (int j = 1; j <= N; ++j) {
        if (tabla[j][c] == 0 || running + tabla[j][c] > bound || (used & memo::bit(j)) != 0) continue;
        path[c] = j;
        const std::int64_t with = running + tabla[j][c];
        if (c < M) {
            searchAfresh(tabla, N, M, c + 1, used | memo::bit(j), with, bound, path, rows);
        } else if (with < bound) {
            bound = with;
            rows = path;
        }
    }
}

void checkPiece(const TablaTipus& tabla, int N, int M, const TombTipus& X, int i, std::int64_t entered,
                const memo::Piece& piece) {
    static int checks = 0;
    if (M - i >= 7 || ++checks > 3000) return;
    std::uint32_t used = 0;
    for (int c = 1; c < i; ++c) used |= memo::bit(X[c]);
    if (used != piece.key || entered < piece.lo || entered > piece.hi) std::abort();
    for (std::int64_t slack : {piece.lo, piece.hi, entered}) {
        if (slack <= -memo::far || slack >= memo::far) continue;
        std::int64_t bound = slack;
        TombTipus path{}, rows{};
        searchAfresh(tabla, N, M, i, used, 0, bound, path, rows);
        const bool same = piece.value == memo::unchanged ? bound == slack : bound == piece.value && bound < slack;
        if (!same) std::abort();
        for (int c = i; c <= M && piece.value != memo::unchanged; ++c)
            if (rows[c] != memo::rowOf(piece, c)) std::abort();
    }
}

void checkImproves(const memo::Memo& memo, bool improves) {
    if (memo.on && !improves) std::abort();
}
#else
inline void checkPiece(const TablaTipus&, int, int, const TombTipus&, int, std::int64_t, const memo::Piece&) {}
inline void checkImproves(const memo::Memo&, bool) {}
#endif

// Copies the assignment of columns 1..M from X to Y.  Writes nothing.
void masolForrasCel(int M, const TombTipus& X, TombTipus& Y) {
    for (int c = 1; c <= M; ++c) Y[c] = X[c];
}

// ---------------------------------------------------------------------------
// The run: read, echo, search, report.

// Reads the problem from standard input into tabla, N and M.  Returns false
// when the input is refused, after saying why on standard error.
bool readProblem(TablaTipus& tabla, int& N, int& M);
// Writes the table echo to the trace: rows 0..N, columns 0..M, each value
// followed by a TAB, then an empty line.
void echoTable(const TablaTipus& tabla, int N, int M);
// Writes the result on standard output.  Returns false when it cannot be
// written, after saying so on standard error.
bool writeResult(std::int64_t minKoltseg, std::int64_t maxOsszeg, int M, const TombTipus& Y);

// Whether fd is /dev/null: the same device and inode.
bool isDevNull(int fd);
// Answers --help and --version, and refuses any other argument.  Returns the
// exit status.
int answerArguments(int argc, char** argv);
// A reader of the trace that goes away must not cost the result: until the
// result is written, SIGPIPE is ignored and a write to a broken pipe fails
// like any other (the trace is dropped).  The result is written with the
// disposition the program was started with, so that a reader of the result
// that goes away ends it by SIGPIPE, as it does any filter.
// holdBrokenPipes returns the disposition to give back.
struct sigaction holdBrokenPipes();
void releaseBrokenPipes(const struct sigaction& starting);

int main(int argc, char** argv) {
    if (argc > 1) return answerArguments(argc, argv);
    const struct sigaction startingPipeAction = holdBrokenPipes();
    traceOn = !isDevNull(STDERR_FILENO);
    trace(traceformat::Banner);

    TablaTipus tabla{};
    TombTipus X{};
    TombTipus Y{};
    const std::int64_t maxOsszeg = traceformat::Ceiling;
    std::int64_t minKoltseg = maxOsszeg;  // 64-bit, as are all totals: no sum can overflow
    int N = 0;
    int M = 0;
    if (!readProblem(tabla, N, M)) return 1;
    echoTable(tabla, N, M);

    // The search.  Invariant at the top of each pass: koltsegLehetoseg is the
    // cost of columns 1..i-1 as X assigns them, and X[i] is the row that
    // column i held last (0 when it is entered afresh).
    int i = 1;
    trace(traceformat::Column, i);
    std::int64_t koltsegLehetoseg = 0;
    trace(traceformat::Running, koltsegLehetoseg);
    bool VAN = false;
    int melyik = 0;
    // Without a trace, the column's bounds are made before its scan, once for
    // each set of rows that the columns before it hold; the memo follows the
    // search from its start, when it has no trace from there on and does not
    // aim at the optimum (memo.hpp).
    Shortcuts shortcuts;
    const bool untracedFromStart = !traceOn;
    while (i > 0) {
        const bool untraced = skipping && !traceOn;  // this scan may pass rows by
        if (untraced && !shortcuts.bounds.node[i].solved) {
            bound::solve(tabla, N, M, X, i, shortcuts.bounds);
            if (i == 1 && X[1] == 0) memo::begin(shortcuts.memo, untracedFromStart && !shortcuts.bounds.aimed && M > 0);
        }
        if (X[i] == 0) memo::enter(shortcuts.memo, i, koltsegLehetoseg, minKoltseg);
        Jo_eset_kereses(N, X, i, tabla, minKoltseg, koltsegLehetoseg, untraced, shortcuts, Y, VAN, melyik);
        if (VAN) {  // step forward
            trace(traceformat::Which, melyik);
            X[i] = melyik;
            koltsegLehetoseg += tabla[X[i]][i];
            trace(traceformat::Running, koltsegLehetoseg);
            memo::forward(shortcuts.memo, melyik);
            ++i;
            // Column i-1 holds a new row.  Settling the row (beginChild) has
            // unmade the node already when this scan passed rows by; a traced
            // scan settles nothing, and the trace may stop later in the run.
            shortcuts.bounds.node[i].solved = false;
            trace(traceformat::Column, i);
        } else {  // step back; the column before resumes after its row
            trace(traceformat::Back);
            memo::Piece piece;
            if (memo::leave(shortcuts.memo, i, M, minKoltseg, Y, piece))
                checkPiece(tabla, N, M, X, i, shortcuts.memo.frame[i].slack, piece);
            X[i] = 0;
            --i;
            trace(traceformat::Column, i);
            // At i = 0 this subtracts tabla[X[0]][0] = tabla[0][0], which
            // stays 0: the line repeats the unchanged total.
            koltsegLehetoseg -= tabla[X[i]][i];
            trace(traceformat::Running, koltsegLehetoseg);
            memo::back(shortcuts.memo, X[i]);
        }
        if (i > M) {  // a complete assignment
            trace(traceformat::Complete, koltsegLehetoseg);
            const bool improves = koltsegLehetoseg < minKoltseg;
            // Untraced, every complete assignment reached improves: reason 1
            // turns down a row of the last column whose total would not, as
            // the final stage is exact there.  So the memo, on only then,
            // is told of improvements only (memo.hpp, M4).
            checkImproves(shortcuts.memo, improves);
            if (improves) {
                memo::improved(shortcuts.memo, M, koltsegLehetoseg + 1);
                minKoltseg = koltsegLehetoseg;
                masolForrasCel(M, X, Y);
            }
            --i;
            trace(traceformat::Column, i);
            koltsegLehetoseg -= tabla[X[i]][i];
            trace(traceformat::Running, koltsegLehetoseg);
            memo::back(shortcuts.memo, X[i]);
        }
    }

#ifdef HOZZA_MEMO_STATS
    // The benchmark's build: what the memo of subtrees did (memo.hpp).
    std::fprintf(stdout, "steps %llu pieces %zu found %llu peak-bytes %zu\n",
                 static_cast<unsigned long long>(shortcuts.memo.steps), shortcuts.memo.held,
                 static_cast<unsigned long long>(shortcuts.memo.found), shortcuts.memo.peakBytes);
#endif
    releaseBrokenPipes(startingPipeAction);
    return writeResult(minKoltseg, maxOsszeg, M, Y) ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Output: whole lines, one write(2) each.

// One line of output, built up in place.  Big enough for the widest line the
// program writes (a table echo row of 21 values); anything past the end is
// dropped rather than written out of bounds.
struct Line {
    std::array<char, 512> text;
    std::size_t size = 0;
};

void add(Line& line, std::string_view s) {
    std::size_t n = std::min(s.size(), line.text.size() - line.size);
    std::memcpy(line.text.data() + line.size, s.data(), n);
    line.size += n;
}

void add(Line& line, std::int64_t value) {
    char* first = line.text.data() + line.size;
    char* last = line.text.data() + line.text.size();
    auto [end, ec] = std::to_chars(first, last, value);
    if (ec == std::errc()) line.size = static_cast<std::size_t>(end - line.text.data());
}

// Waits until fd is ready, for descriptors that someone left non-blocking.
void waitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    poll(&p, 1, -1);
}

// Writes all of [data, data+size) to fd; false on an error (errno says which).
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(fd, POLLOUT);
        } else {
            if (n == 0) errno = EIO;
            return false;
        }
    }
    return true;
}

bool writeLine(int fd, const Line& line) {
    return writeAll(fd, line.text.data(), line.size);
}

bool isDevNull(int fd) {
    struct stat own, null;
    return fstat(fd, &own) == 0 && stat("/dev/null", &null) == 0 &&
           own.st_dev == null.st_dev && own.st_ino == null.st_ino;
}

struct sigaction holdBrokenPipes() {
    struct sigaction ignore {};
    struct sigaction starting {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &starting);
    return starting;
}

void releaseBrokenPipes(const struct sigaction& starting) {
    sigaction(SIGPIPE, &starting, nullptr);
}

void traceWrite(const Line& line) {
    if (traceOn && !writeLine(STDERR_FILENO, line)) traceOn = false;
}

void traceLine(std::string_view label, std::int64_t value) {
    Line line;
    add(line, label);
    add(line, value);
    add(line, "\n");
    traceWrite(line);
}

void traceLine(std::string_view word) {
    Line line;
    add(line, word);
    add(line, "\n");
    traceWrite(line);
}

void echoTable(const TablaTipus& tabla, int N, int M) {
    if (!traceOn) return;
    for (int r = 0; r <= N; ++r) {
        Line line;
        for (int c = 0; c <= M; ++c) {
            add(line, tabla[r][c]);
            add(line, "\t");
        }
        add(line, "\n");
        traceWrite(line);
    }
    trace("");
}

// "hozzarendeles: <message>" on standard error, trace or no trace.
void complain(const Line& message) {
    Line line;
    add(line, traceformat::Refused);
    add(line, std::string_view(message.text.data(), message.size));
    add(line, "\n");
    writeLine(STDERR_FILENO, line);
}

#ifndef HOZZA_VERSION
#define HOZZA_VERSION "(unversioned build)"
#endif

const char* const usage =
    "usage: hozzarendeles < problem\n"
    "\n"
    "Solves one minimum-cost assignment problem by bounded backtracking.  Standard\n"
    "input: N and M (at most 20 rows and 20 columns), then for each row its pair\n"
    "count and that many \"column cost\" pairs; cost 0 means not allowed.\n"
    "Standard output: the lowest total, and the row chosen for each column; -1\n"
    "when no assignment costs less than 100000.  Standard error: a trace of the\n"
    "whole search.  With standard error on /dev/null there is no trace, and the\n"
    "same result comes in milliseconds (see hozzarendeles(1) for the exceptions).\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n"
    "\n"
    "Exit status: 0 the result was written; 1 the input was refused, or the\n"
    "result could not be written; 2 a bad argument.  A reader of the result that\n"
    "goes away ends the program by SIGPIPE.  See hozzarendeles(1).\n";

int answerArguments(int /*argc*/, char** argv) {
    // The first argument decides, as in hozzarendeles-fa: --help or
    // --version is answered whatever follows it; anything else is refused.
    const std::string_view first = argv[1];
    if (first == "--help" || first == "--version") {
        const std::string_view text = first == "--help" ? std::string_view(usage)
                                                        : "hozzarendeles " HOZZA_VERSION "\n";
        if (writeAll(STDOUT_FILENO, text.data(), text.size())) return 0;
        Line message;
        add(message, "cannot write to standard output: ");
        add(message, std::strerror(errno));
        complain(message);
        return 1;
    }
    Line message;
    add(message, "unknown argument \"");
    add(message, first);
    add(message, "\" (the problem is read from standard input; see hozzarendeles --help)");
    complain(message);
    return 2;
}

bool writeResult(std::int64_t minKoltseg, std::int64_t maxOsszeg, int M, const TombTipus& Y) {
    Line total;
    Line rows;
    if (minKoltseg < maxOsszeg) {
        add(total, minKoltseg);
        for (int c = 1; c <= M; ++c) {
            add(rows, Y[c]);
            add(rows, " ");
        }
        add(rows, "\n");
    } else {
        add(total, -1);
    }
    add(total, "\n");
    if (writeLine(STDOUT_FILENO, total) && writeLine(STDOUT_FILENO, rows)) return true;
    Line message;
    add(message, "cannot write the result to standard output: ");
    add(message, std::strerror(errno));
    complain(message);
    return false;
}

// ---------------------------------------------------------------------------
// Input: integers as formatted extraction reads them.  Any whitespace between
// numbers, an optional sign, leading zeros; a number ends at the first
// character that cannot continue it.  Read with read(2) into a buffer of its
// own, to keep the line count for messages.

struct Input {
    std::array<char, 65536> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
    bool atEnd = false;
    int readError = 0;   // errno of a failed read, 0 if none
    long line = 1;       // line of the next unread character
    char last = '\n';    // the last character taken, for "which line ended"
    // The number read last and what it was, for a message about text that
    // stands right after it, with no whitespace between: that text ended it.
    std::string_view lastNoun;
    std::int64_t lastValue = 0;
};

// Reads more of standard input into the buffer, after what it holds; at the
// end of the input or on an error, sets atEnd (and readError).
void readMore(Input& in) {
    for (;;) {
        ssize_t n = read(STDIN_FILENO, in.buffer.data() + in.end, in.buffer.size() - in.end);
        if (n > 0) {
            in.end += static_cast<std::size_t>(n);
            return;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(STDIN_FILENO, POLLIN);
            continue;
        }
        in.atEnd = true;
        if (n < 0) in.readError = errno;
        return;
    }
}

// The next character without taking it, or -1 at the end of the input.
int peek(Input& in) {
    if (in.pos == in.end && !in.atEnd) {
        in.pos = in.end = 0;
        readMore(in);
    }
    return in.pos < in.end ? static_cast<unsigned char>(in.buffer[in.pos]) : -1;
}

// Skips a UTF-8 byte order mark at the very start of the input, which some
// editors write.  The first read may bring fewer than its three bytes, so the
// buffer is filled up to them first.
void skipByteOrderMark(Input& in) {
    const std::string_view mark = "\xEF\xBB\xBF";
    while (in.end < mark.size() && !in.atEnd) readMore(in);
    if (std::string_view(in.buffer.data(), in.end).substr(0, mark.size()) == mark) in.pos = mark.size();
}

void take(Input& in) {
    in.last = in.buffer[in.pos++];
    if (in.last == '\n') ++in.line;
}

bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// The line of the reading position.  At the end of the input that is the last
// line, even when a newline ended it.
long lineOf(const Input& in) {
    const bool afterLastNewline = in.pos == in.end && in.last == '\n' && in.line > 1;
    return afterLastNewline ? in.line - 1 : in.line;
}

// Where in the problem a number is read: row and pair are 0 when there is none.
struct Place {
    int row = 0;
    std::int64_t pair = 0;
};

// What a number is: as a message expects it, and as a later message names it.
struct Field {
    std::string_view expected;
    std::string_view noun;
};

// Adds the start of what stands at the reading position, as the user would
// want to see it in a message: printable bytes as they are, others escaped.
void addShown(Line& message, std::string_view raw, bool more) {
    add(message, "\"");
    for (unsigned char c : raw) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            char s[1] = {static_cast<char>(c)};
            add(message, std::string_view(s, 1));
        } else {
            const char* hex = "0123456789abcdef";
            char s[4] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
            add(message, std::string_view(s, 4));
        }
    }
    if (more) add(message, "...");
    add(message, "\"");
}

// Says on standard error what was expected where, and what was found.
// Returns false, for the caller to hand on.
bool refuse(long line, Place place, std::string_view expected, const Line& found) {
    Line message;
    add(message, "line ");
    add(message, line);
    if (place.row > 0) {
        add(message, ", row ");
        add(message, place.row);
    }
    if (place.pair > 0) {
        add(message, ", pair ");
        add(message, place.pair);
    }
    add(message, ": expected ");
    add(message, expected);
    add(message, ", found ");
    add(message, std::string_view(found.text.data(), found.size));
    complain(message);
    return false;
}

// Reads one integer in [lo, hi] into value, a character at a time, with the
// buffer refilled as needed; on anything else refuses the input and returns
// false.
bool readNumberSlowly(Input& in, Place place, Field field, std::int64_t lo, std::int64_t hi,
                      int& value) {
    const std::string_view expected = field.expected;
    while (isSpace(peek(in))) take(in);
    const long line = lineOf(in);
    const bool glued = isDigit(in.last) && !in.lastNoun.empty();  // no whitespace after the last number
    Line found;

    if (peek(in) < 0) {
        if (in.readError != 0) {
            add(found, "an error reading standard input (");
            add(found, std::strerror(in.readError));
            add(found, ")");
        } else {
            add(found, "the end of the input");
        }
        return refuse(line, place, expected, found);
    }

    // The characters of the number as written, for a message.
    std::array<char, 24> raw;
    std::size_t rawSize = 0;
    bool more = false;
    auto keep = [&](int c) {
        if (rawSize < raw.size()) raw[rawSize++] = static_cast<char>(c);
        else more = true;
        take(in);
    };

    bool negative = false;
    if (peek(in) == '+' || peek(in) == '-') {
        negative = peek(in) == '-';
        keep(peek(in));
    }
    if (!isDigit(peek(in))) {
        // Not a number: show the text up to the next whitespace.  Right
        // after a number, with no whitespace between, it is what ended that
        // number: say so, as the user may have meant them as one.
        while (peek(in) >= 0 && !isSpace(peek(in)) && !more) keep(peek(in));
        addShown(found, std::string_view(raw.data(), rawSize), more);
        if (glued) {
            add(found, ", which ended ");
            add(found, in.lastNoun);
            add(found, " ");
            add(found, in.lastValue);
            add(found, " just before it");
        }
        return refuse(line, place, expected, found);
    }
    // The magnitude stops growing once it is past any 32-bit value.
    const std::int64_t past = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    while (isDigit(peek(in))) {
        if (magnitude < past) magnitude = magnitude * 10 + (peek(in) - '0');
        keep(peek(in));
    }
    const std::int64_t number = negative ? -magnitude : magnitude;
    if (number < lo || number > hi) {
        add(found, std::string_view(raw.data(), rawSize));
        if (more) add(found, "...");
        return refuse(line, place, expected, found);
    }
    value = static_cast<int>(number);
    in.lastNoun = field.noun;
    in.lastValue = number;
    return true;
}

// Reads one integer in [lo, hi] into value; on anything else refuses the
// input and returns false.  A number that stands whole in the buffer, with
// a character after it there too, is read in place, in a loop with no refill
// and no message to prepare; anything else, a number across the buffer's
// end included, readNumberSlowly reads and judges.  Inline, so that the
// common case runs in the caller's loop.
inline bool readNumber(Input& in, Place place, Field field, std::int64_t lo, std::int64_t hi,
                       int& value) {
    while (in.pos < in.end && isSpace(in.buffer[in.pos])) take(in);
    std::size_t p = in.pos;
    const bool negative = p < in.end && in.buffer[p] == '-';
    if (p < in.end && (in.buffer[p] == '-' || in.buffer[p] == '+')) ++p;
    const std::size_t first = p;
    std::int64_t magnitude = 0;  // 12 digits at most: longer ones go the slow way
    while (p < in.end && p - first < 12 && isDigit(in.buffer[p])) magnitude = magnitude * 10 + (in.buffer[p++] - '0');
    const std::int64_t number = negative ? -magnitude : magnitude;
    if (p == first || p == in.end || isDigit(in.buffer[p]) || number < lo || number > hi)
        return readNumberSlowly(in, place, field, lo, hi, value);
    in.last = in.buffer[p - 1];
    in.pos = p;
    value = static_cast<int>(number);
    in.lastNoun = field.noun;
    in.lastValue = number;
    return true;
}

bool readProblem(TablaTipus& tabla, int& N, int& M) {
    const std::int64_t intMin = std::numeric_limits<int>::min();
    const std::int64_t intMax = std::numeric_limits<int>::max();
    const Field rows{"the number of rows (an integer of at most 20)", "the number of rows"};
    const Field columns{"the number of columns (0 to 20)", "the number of columns"};
    const Field count{"the row's pair count (a 32-bit integer)", "the row's pair count"};
    const Field column{"a column number (0 to 20)", "the column number"};
    const Field cost{"the cost (a 32-bit integer)", "the cost"};
    Input in;
    skipByteOrderMark(in);
    if (!readNumber(in, {}, rows, intMin, MaxN, N) || !readNumber(in, {}, columns, 0, MaxM, M))
        return false;
    int pairColumn = 0;  // the column of the pair being read
    for (int r = 1; r <= N; ++r) {
        if (!readNumber(in, {r, 0}, count, intMin, intMax, tabla[r][0])) return false;
        // The bound is read afresh from the table, as a pair for column 0
        // changes it.  The counter is 64-bit so that it can pass a count of
        // INT_MAX without overflowing.
        for (std::int64_t p = 1; p <= tabla[r][0]; ++p) {
            if (!readNumber(in, {r, p}, column, 0, MaxM, pairColumn) ||
                !readNumber(in, {r, p}, cost, intMin, intMax, tabla[r][pairColumn]))
                return false;
        }
    }
    return true;
}
