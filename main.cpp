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
// When nobody reads the trace (standard error is /dev/null, --no-trace, or a
// trace write failed), the search also does without what cannot change its
// result: rows whose subtree holds nothing it would take, and subtrees whose
// outcome is known without a visit (program/untraced.hpp, which says why the
// result stays the full search's).  The program's other jobs are in
// program/: the command line, reading the problem, the trace, the result,
// many problems in one stream (--batch).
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
#include <cstdio>
#include <type_traits>

#include "lib/cheapest.hpp"
#include "lib/problem.hpp"
#include "lib/trace_format.hpp"
#include "program/arguments.hpp"
#include "program/batch.hpp"
#include "program/input.hpp"
#include "program/result.hpp"
#include "program/state.hpp"
#include "program/trace.hpp"
#include "program/untraced.hpp"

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

// Whether row j does not take column s.i: the full search's three tests, in
// the order that decides the trace (a row without a cost for the column, or
// one that would take the running total past minKoltseg, is turned down
// before Rossz_eset runs, so only the rows that pass both get "  k:" lines).
// The cut itself is lib/problem.hpp's overTheBound, which everything that
// works out what this search does asks too.
// Without a trace, the run asks untraced instead of Rossz_eset, which then
// would write nothing: whether the row is taken, or cannot change the
// result (program/untraced.cpp gives the reasons).
bool turnedDown(SearchState& s, Untraced& untraced, int j) {
    if (s.tabla[j][s.i] == 0) return true;  // no cost
    const std::int64_t withRowJ = s.koltsegLehetoseg + s.tabla[j][s.i];
    if (problem::overTheBound(s.koltsegLehetoseg, s.tabla[j][s.i], s.minKoltseg)) return true;  // the cut
    if (!untraced.on()) return Rossz_eset(s.i, s.X, j);  // taken
    return untraced.turnsDown(s, j, withRowJ);
}

// Finds the first row after X[i] that may take column i, and returns it in j
// with VAN true; when none is left, VAN is false and j is N+1.
// Writes " j:" with each row it considers, from X[i]+1 up to the one it
// returns (or N+1), and through Rossz_eset the "  k:" lines of each row it
// checks for being taken.  Without a trace it may also settle a row's
// subtree, which sets minKoltseg and Y as the full search would on leaving
// it.
void Jo_eset_kereses(SearchState& s, Untraced& untraced, bool& VAN, int& j) {
    j = s.X[s.i] + 1;
    trace(traceformat::Candidate, j);
    while (j <= s.N && turnedDown(s, untraced, j)) {
        ++j;
        trace(traceformat::Candidate, j);
    }
    VAN = j <= s.N;
}

// Copies the assignment of columns 1..M from X to Y.  Writes nothing.
void masolForrasCel(int M, const TombTipus& X, TombTipus& Y) {
    for (int c = 1; c <= M; ++c) Y[c] = X[c];
}

// The step back to the column before, which resumes after the row it holds
// (X[i] stays).  At i = 0 this subtracts tabla[X[0]][0] = tabla[0][0],
// which stays 0: the line repeats the unchanged total.
void stepBack(SearchState& s) {
    --s.i;
    trace(traceformat::Column, s.i);
    s.koltsegLehetoseg -= s.tabla[s.X[s.i]][s.i];
    trace(traceformat::Running, s.koltsegLehetoseg);
}

// The search of the problem read into s, from column 1 to its end, and with
// --cheapest (cheapestAsked) the lowest total of any assignment: leaves the
// result in minKoltseg and Y.  A batch (program/batch.cpp) runs it for each
// of its problems.
void solve(SearchState& s, bool cheapestAsked) {
    // Invariant at the top of each pass: koltsegLehetoseg is the cost of
    // columns 1..i-1 as X assigns them, and X[i] is the row that column i
    // held last (0 when it is entered afresh).  With --cheapest and no trace
    // to show it, the search is not needed.
    s.i = 1;
    trace(traceformat::Column, s.i);
    s.koltsegLehetoseg = 0;
    trace(traceformat::Running, s.koltsegLehetoseg);
    bool VAN = false;
    int melyik = 0;
    Untraced untraced;
    while (s.i > 0 && !(cheapestAsked && !traceIsOn())) {
        untraced.beforeScan(s);
        Jo_eset_kereses(s, untraced, VAN, melyik);
        if (VAN) {  // step forward
            trace(traceformat::Which, melyik);
            s.X[s.i] = melyik;
            s.koltsegLehetoseg += s.tabla[s.X[s.i]][s.i];
            trace(traceformat::Running, s.koltsegLehetoseg);
            ++s.i;
            untraced.steppedForward();
            trace(traceformat::Column, s.i);
        } else {  // step back
            trace(traceformat::Back);
            s.X[s.i] = 0;
            stepBack(s);
        }
        if (s.i > s.M) {  // a complete assignment
            trace(traceformat::Complete, s.koltsegLehetoseg);
            // Without a trace every complete assignment reached improves:
            // the bounds turn down a row of the last column whose total would
            // not (their final stage is exact there), and so does the table.
            HOZZA_CHECK(!untraced.on() || s.koltsegLehetoseg < s.minKoltseg,
                        "every complete assignment reached without a trace improves");
            if (s.koltsegLehetoseg < s.minKoltseg) {
                s.minKoltseg = s.koltsegLehetoseg;
                masolForrasCel(s.M, s.X, s.Y);
            }
            stepBack(s);
        }
    }

#ifdef HOZZA_STATS
    // The benchmark's build: what the run without a trace did.
    std::printf("steps %llu table %d table-ms %.3f sets %zu pieces %zu weighed %llu walked %llu lowered %llu\n",
                static_cast<unsigned long long>(untraced.steps()), untraced.tableMade(), untraced.tableMs(),
                untraced.pieces().sets(), untraced.pieces().count(),
                static_cast<unsigned long long>(untraced.weighed()),
                static_cast<unsigned long long>(untraced.walked()),
                static_cast<unsigned long long>(untraced.lowered()));
#endif
    if (cheapestAsked) {
        const cheapest::Found found = cheapest::find(s.tabla, s.N, s.M);
        s.minKoltseg = found.total;
        s.Y = found.rows;
    }
}

// ---------------------------------------------------------------------------
// The run: read, echo, search, report.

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
