// hozzarendeles - one minimum-cost assignment problem, solved by depth-first
// backtracking with a cost bound.
//
// Standard input:  (or the file named) N and M, then for each row 1..N its
//                  pair count and that many (column, cost) pairs.  Cost 0
//                  means "not allowed".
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
// The search is written once, here, and watched as it goes: each line of the
// trace is a call to its Watch, and so is what becomes of each row it
// considers, and the cut it asks.  The program's watch writes the trace;
// when nobody reads it (standard error is /dev/null, --no-trace, or a trace
// write failed) it also has the search do without what cannot change its
// result: rows whose subtree holds nothing it would take, and subtrees whose
// outcome is known without a visit (program/untraced.hpp, which says why the
// result stays the full search's).  The companion runs this same search to
// check a trace line by line (fa/replay.cpp) and to count it under other
// cuts (fa/bounds.cpp), and the checked build to search a subtree in full
// (program/checks.cpp): they include it through lib/search.hpp, which
// leaves out the program after the search.  The program's
// other jobs are in program/: the command line, reading the problem, the
// trace, the result, many problems in one stream (--batch).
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

#include <array>
#include <cstdint>
#include <type_traits>

#include "lib/problem.hpp"
#include "program/state.hpp"

const int MaxN = problem::Rows;     // highest row number
const int MaxM = problem::Columns;  // highest column number

// tabla[r][c]: the cost of giving column c to row r, 0 meaning not allowed.
// Column 0 holds each row's pair count; row 0 stays all zero.
using TablaTipus = std::array<std::array<int, MaxM + 1>, MaxN + 1>;
// X[c]: the row given to column c, 0 for none; entry 0 stays 0.
using TombTipus = std::array<int, MaxM + 1>;

// The search's state (program/state.hpp), the run without a trace and the
// bounds work on the program's own table and assignments.
static_assert(std::is_same_v<TablaTipus, problem::CostTable>);
static_assert(std::is_same_v<TombTipus, problem::Assignment>);
static_assert(std::is_same_v<decltype(SearchState::tabla), TablaTipus>);

// What Jo_eset_kereses makes of a row j <= N that it considers for column i.
enum class Decision {
    NoCost,        // tabla[j][i] is 0
    OverTheBound,  // the cut: its cost takes the running total past minKoltseg
    Taken,         // Rossz_eset: an earlier column holds it
    PassedBy,      // without a trace: taken, or its subtree settled without a visit
    Takes          // it takes column i
};

// What the search tells whoever watches it, and asks them: a watch takes
// these where it has nothing to say.  Each trace line is a call, made where
// the line is written, with the value it writes.
struct Watch {
    void column(int /*i*/) {}                                  // "i:"
    void running(std::int64_t /*koltsegLehetoseg*/) {}         // "koltsegLehetoseg:"
    void candidate(int /*j*/) {}                               // " j:"
    void check(int /*k*/) {}                                   // "  k:"
    void which(int /*melyik*/) {}                              // "melyik: ", the step forward
    void back() {}                                             // "vissza"
    void complete(std::int64_t /*total*/, bool /*improves*/) {}  // "ITT", and whether it improves
    // What became of row j, once Jo_eset_kereses knows.
    void decided(int /*j*/, Decision /*decision*/) {}
    // Before each scan of column s.i for a row.
    template <class State> void beforeScan(const State& /*s*/) {}
    // The cut, lib/problem.hpp's overTheBound: a watch that counts the
    // search under another cut gives its own.
    template <class State> bool overTheBound(const State& s, int j) {
        return problem::overTheBound(s.koltsegLehetoseg, s.tabla[j][s.i], s.minKoltseg);
    }
    // Whether the rows that pass the cut go to passBy instead of Rossz_eset,
    // for a watch that knows the rows taken and writes no trace: the run
    // without a trace, which may settle the row's subtree too (PassedBy or
    // Takes), and the bounds compared.
    bool passesRowsBy() const { return false; }
    template <class State> Decision passBy(State& /*s*/, int /*j*/) { return Decision::Takes; }
    // Whether the search goes on: a watch may end it early.
    bool goesOn() const { return true; }
};

// ---------------------------------------------------------------------------
// The search.

// Returns whether row j is already taken by one of the columns 1..i-1.
// Writes "  k:" with 1, then "  k:" with each further column it compares, up
// to the one holding row j or up to i: at least one line, even for i = 1.
template <class W>
bool Rossz_eset(int i, const TombTipus& X, int j, W& watch) {
    int k = 1;
    watch.check(k);
    while (k < i && X[k] != j) {
        ++k;
        watch.check(k);
    }
    return k < i;
}

// Whether the scan goes past row j for column s.i: the full search's three
// tests, in the order that decides the trace (a row without a cost for the
// column, or one that would take the running total past minKoltseg, is
// turned down before Rossz_eset runs, so only the rows that pass both get
// "  k:" lines).  The cut itself is lib/problem.hpp's overTheBound, unless
// the watch counts the search under another.  Without a trace the
// program's watch decides instead of Rossz_eset, which then would write
// nothing: whether the row is taken, or cannot change the result, and then
// it may settle the row's subtree, setting minKoltseg and Y as the full
// search leaves them there (program/untraced.cpp gives the reasons).
template <class State, class W>
bool turnDownOrSettle(State& s, W& watch, int j) {
    Decision decision = Decision::Takes;
    if (s.tabla[j][s.i] == 0) decision = Decision::NoCost;
    else if (watch.overTheBound(s, j)) decision = Decision::OverTheBound;  // the cut
    else if (watch.passesRowsBy()) decision = watch.passBy(s, j);
    else if (Rossz_eset(s.i, s.X, j, watch)) decision = Decision::Taken;
    watch.decided(j, decision);
    return decision != Decision::Takes;
}

// Finds the first row after X[i] that may take column i, and returns it in j
// with VAN true; when none is left, VAN is false and j is N+1.
// Writes " j:" with each row it considers, from X[i]+1 up to the one it
// returns (or N+1), and through Rossz_eset the "  k:" lines of each row it
// checks for being taken.  Without a trace it may also settle a row's
// subtree, which sets minKoltseg and Y as the full search would on leaving
// it.
template <class State, class W>
void Jo_eset_kereses(State& s, W& watch, bool& VAN, int& j) {
    j = s.X[s.i] + 1;
    watch.candidate(j);
    while (j <= s.N && turnDownOrSettle(s, watch, j)) {
        ++j;
        watch.candidate(j);
    }
    VAN = j <= s.N;
}

// Copies the assignment of columns 1..M from X to Y.  Writes nothing.
inline void masolForrasCel(int M, const TombTipus& X, TombTipus& Y) {
    for (int c = 1; c <= M; ++c) Y[c] = X[c];
}

// The step back to the column before, which resumes after the row it holds
// (X[i] stays).  At i = 0 this subtracts tabla[X[0]][0] = tabla[0][0],
// which stays 0: the line repeats the unchanged total.
template <class State, class W>
void stepBack(State& s, W& watch) {
    --s.i;
    watch.column(s.i);
    s.koltsegLehetoseg -= s.tabla[s.X[s.i]][s.i];
    watch.running(s.koltsegLehetoseg);
}

// The search's loop, from the state s holds until it steps back to column
// `until` (0: past column 1, the end of the search), or the watch ends it:
// leaves the result in minKoltseg and Y.
template <class State, class W>
void searchOn(State& s, W& watch, int until = 0) {
    // Invariant at the top of each pass: koltsegLehetoseg is the cost of
    // columns 1..i-1 as X assigns them, and X[i] is the row that column i
    // held last (0 when it is entered afresh).
    bool VAN = false;
    int melyik = 0;
    while (s.i > until && watch.goesOn()) {
        watch.beforeScan(s);
        Jo_eset_kereses(s, watch, VAN, melyik);
        if (VAN) {  // step forward
            watch.which(melyik);
            s.X[s.i] = melyik;
            s.koltsegLehetoseg += s.tabla[s.X[s.i]][s.i];
            watch.running(s.koltsegLehetoseg);
            ++s.i;
            watch.column(s.i);
        } else {  // step back
            watch.back();
            s.X[s.i] = 0;
            stepBack(s, watch);
        }
        if (s.i > s.M) {  // a complete assignment
            const bool improves = problem::improves(s.koltsegLehetoseg, s.minKoltseg);
            watch.complete(s.koltsegLehetoseg, improves);
            if (improves) {
                s.minKoltseg = s.koltsegLehetoseg;
                masolForrasCel(s.M, s.X, s.Y);
            }
            stepBack(s, watch);
        }
    }
}

// The search of the problem read into s, from column 1 to its end.
template <class State, class W>
void search(State& s, W& watch) {
    s.i = 1;
    watch.column(s.i);
    s.koltsegLehetoseg = 0;
    watch.running(s.koltsegLehetoseg);
    searchOn(s, watch);
}

#ifndef HOZZA_SEARCH_ONLY
// ---------------------------------------------------------------------------
// The program: the search watched by writing its trace; read, echo, search,
// report.

#include <cstdio>

#include "lib/cheapest.hpp"
#include "lib/trace_format.hpp"
#include "program/arguments.hpp"
#include "program/batch.hpp"
#include "program/input.hpp"
#include "program/result.hpp"
#include "program/trace.hpp"
#include "program/untraced.hpp"

// The program's watch: each line written to the trace while it is on; once
// it is off, the rows the run without a trace passes by.
class Traced : public Watch {
public:
    Traced(Untraced& untraced, bool cheapestAsked) : untraced_(untraced), cheapestAsked_(cheapestAsked) {}

    void column(int i) { trace(traceformat::Column, i); }
    void running(std::int64_t koltsegLehetoseg) { trace(traceformat::Running, koltsegLehetoseg); }
    void candidate(int j) { trace(traceformat::Candidate, j); }
    void check(int k) { trace(traceformat::Check, k); }
    void which(int melyik) {
        trace(traceformat::Which, melyik);
        untraced_.steppedForward(melyik);
    }
    void back() {
        trace(traceformat::Back);
        untraced_.steppedBack();
    }
    void complete(std::int64_t total, bool improves) {
        trace(traceformat::Complete, total);
        untraced_.completed(total, improves);
        // Without a trace every complete assignment reached improves: the
        // bounds turn down a row of the last column whose total would not
        // (their final stage is exact there), and so does the table.
        HOZZA_CHECK(!untraced_.on() || improves, "every complete assignment reached without a trace improves");
    }
    void beforeScan(const SearchState& s) { untraced_.beforeScan(s); }
    void decided(int j, Decision decision) {
        if (decision == Decision::OverTheBound) untraced_.cutOnTheBound(j);
    }
    bool passesRowsBy() const { return untraced_.on(); }
    Decision passBy(SearchState& s, int j) {
        const std::int64_t withRowJ = s.koltsegLehetoseg + s.tabla[j][s.i];
        return untraced_.turnDownOrSettle(s, j, withRowJ) ? Decision::PassedBy : Decision::Takes;
    }
    // With --cheapest and no trace to show it, the search is not needed.
    bool goesOn() const { return !(cheapestAsked_ && !traceIsOn()); }

private:
    Untraced& untraced_;
    bool cheapestAsked_;
};

// The search of the problem read into s, and with --cheapest
// (cheapestAsked) the lowest total of any assignment: leaves the result in
// minKoltseg and Y.  A batch (program/batch.cpp) runs it for each of its
// problems.
void solve(SearchState& s, bool cheapestAsked) {
    Untraced untraced;
    Traced watch(untraced, cheapestAsked);
    search(s, watch);
#ifdef HOZZA_STATS
    // The benchmark's build: what the run without a trace did.
    std::printf("steps %llu table %d table-ms %.3f sets %zu pieces %zu weighed %llu walked %llu lowered %llu "
                "remembered %llu dropped %zu\n",
                static_cast<unsigned long long>(untraced.steps()), untraced.tableMade(), untraced.tableMs(),
                untraced.pieces().sets(), untraced.pieces().count(),
                static_cast<unsigned long long>(untraced.weighed()),
                static_cast<unsigned long long>(untraced.walked()),
                static_cast<unsigned long long>(untraced.lowered()),
                static_cast<unsigned long long>(untraced.remembered()), untraced.pieces().dropped);
#endif
    if (cheapestAsked) {
        const cheapest::Found found = cheapest::find(s.tabla, s.N, s.M);
        s.minKoltseg = found.total;
        s.Y = found.rows;
    }
}

int main(int argc, char** argv) {
    const Arguments arguments = readArguments(argc, argv);
    if (!arguments.run) return arguments.status;
    if (arguments.options.batch) return runBatch(arguments.options, arguments.files);
    if (!openProblem(arguments.file)) return 1;
    holdBrokenPipes();
    if (arguments.options.noTrace || standardErrorIsDevNull()) traceOff();
    sayWhenReadFromTheTerminal(false);
    trace(traceformat::Banner);

    SearchState s;
    const std::int64_t maxOsszeg = problem::Ceiling;
    s.minKoltseg = maxOsszeg;
    if (!readProblem(s.tabla, s.N, s.M, arguments.options.json)) return 1;
    echoTable(s.tabla, s.N, s.M);
    solve(s, arguments.options.cheapest);
    releaseBrokenPipes();
    return writeResult(s, maxOsszeg, arguments.options.json) ? 0 : 1;
}
#endif  // HOZZA_SEARCH_ONLY
