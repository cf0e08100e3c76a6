// The checked build's verification of the run without a trace (checks.hpp).
#ifdef HOZZA_CHECKS
#include "checks.hpp"

#include <algorithm>
#include <array>

#include "lib/search.hpp"

namespace {

constexpr std::int64_t noCompletion = std::int64_t{1} << 60;

// need(S) by every completion of S, as D1 of lib/need.hpp defines it: the
// least over them of the highest running total on the way and the total
// plus the margin, and their lowest total (D11); noCompletion where there
// is none.
struct ByEveryCompletion {
    std::int64_t need = noCompletion;
    std::int64_t opt = noCompletion;
};

ByEveryCompletion byEveryCompletion(const need::NeedTable& t, const problem::CostTable& tabla, int c,
                                    need::RowBits taken) {
    if (c > t.columns) return {problem::improvementMargin, 0};
    ByEveryCompletion least;
    for (int j = 1; j <= t.rows; ++j) {
        if (tabla[j][c] == 0 || (taken & need::bit(j)) != 0) continue;
        const ByEveryCompletion after = byEveryCompletion(t, tabla, c + 1, taken | need::bit(j));
        if (after.need == noCompletion) continue;
        least.need = std::min(least.need, std::max<std::int64_t>(tabla[j][c], tabla[j][c] + after.need));
        least.opt = std::min(least.opt, tabla[j][c] + after.opt);
    }
    return least;
}

// The full search of the subtree below row j: main.cpp's search, from the
// state the row was weighed in, steps into row j and goes on until it steps
// back to the row's column.  It writes nothing; it counts its steps forward,
// and gives up past a budget of them, 4096 below row j.
class Subtree : public Watch {
public:
    explicit Subtree(int column) : column_(column) {}
    void which(int melyik) {
        if (first_ == 0) first_ = melyik;
        --budget_;
    }
    void column(int i) { home_ = i == column_; }
    void complete(std::int64_t /*total*/, bool improves) { improved_ = improved_ || improves; }
    bool goesOn() const { return !home_ && budget_ >= 0; }
    bool known() const { return home_; }
    bool improved() const { return improved_; }
    int first() const { return first_; }

private:
    int column_;
    int first_ = 0;          // the row of its first step forward
    int budget_ = 4096 + 1;  // row j's own step, and those below it
    bool home_ = false;      // the search is back at the row's column
    bool improved_ = false;
};

}  // namespace

namespace checks {

// Each holds max(0, need), or a number above the largest slack its sets can
// be entered with where that is above it too; a set said to end at its
// optimum has need = opt + margin.
void table(const need::NeedTable& t, const need::Pieces& pieces, const problem::CostTable& tabla) {
    std::array<std::int64_t, problem::Columns + 1> most{};  // most(k) of D4
    most[0] = problem::Ceiling;
    for (int k = 1; k <= t.columns; ++k) {
        std::int64_t lowest = 0;
        for (int r = 1; r <= t.rows; ++r)
            if (tabla[r][k] != 0) lowest = std::min<std::int64_t>(lowest, tabla[r][k]);
        most[k] = most[k - 1] - lowest;
    }
    int checked = 0;
    for (need::RowBits S = 0; S < (need::RowBits{1} << t.rows) && checked < 4000; ++S) {
        const int given = need::rowsIn(S);  // the columns that S gives rows
        if (given > t.columns || t.columns - given > 4) continue;
        ++checked;
        const ByEveryCompletion every = byEveryCompletion(t, tabla, given + 1, S);
        const std::int64_t plus = std::max<std::int64_t>(every.need, 0);
        const std::int64_t number = need::numberOf(t, pieces, S);
        if (plus > most[given])
            HOZZA_CHECK(need::needOf(number) > most[given], "D4 (a value past every slack stays past it)");
        else
            HOZZA_CHECK(need::needOf(number) == plus, "D2, D4 (the least slack a set needs)");
        if (need::endsAtOptimum(number))
            HOZZA_CHECK(every.need >= 0 && every.need == every.opt + problem::improvementMargin,
                        "D11 (a set that ends at its optimum)");
    }
}

// A row turned down leaves minKoltseg as it was, a settled one leaves
// minKoltseg and Y as the full search leaves them (the walk's T1 to T7, and
// the paths' P2 to P4, all end in this), and, with the table, a row stepped
// into leads to an improvement (D3), on which the bound on the steps rests.
void row(const SearchState& before, const SearchState& after, int j, bool passedBy, bool tableMade) {
    for (int c = 1; c < before.i; ++c)
        if (before.X[c] == j) return;  // taken: no subtree, as Rossz_eset finds
    SearchState full = before;
    full.X[full.i] = j - 1;  // the scan resumes at row j
    Subtree subtree(before.i);
    searchOn(full, subtree);
    if (!subtree.known()) return;
    HOZZA_CHECK(subtree.first() == j && full.koltsegLehetoseg == before.koltsegLehetoseg,
                "the full search of the subtree below row j steps into row j and back out of it");
    if (!passedBy) {
        HOZZA_CHECK(!tableMade || subtree.improved(), "D3 (a row that fits leads to an improvement)");
        return;
    }
    HOZZA_CHECK(full.minKoltseg == after.minKoltseg, "R0 (a row passed by leaves minKoltseg as the full search)");
    if (!subtree.improved()) return;
    for (int c = 1; c <= before.M; ++c)
        HOZZA_CHECK(after.Y[c] == full.Y[c], "R0 (a settled row leaves Y as the full search)");
}

void piece(const SearchState& at, std::int64_t running, const memo::Piece& p) {
    static int kept = 0;
    const int i = at.i;
    if (at.M - i >= 7 || ++kept > 3000) return;
    for (const std::int64_t slack : {p.lo, p.hi}) {
        if (slack <= -memo::far || slack >= memo::far) continue;
        SearchState full = at;
        for (int c = i; c <= full.M; ++c) full.X[c] = 0;
        full.koltsegLehetoseg = running;
        full.minKoltseg = running + slack;
        Subtree subtree(i - 1);
        searchOn(full, subtree, i - 1);
        if (!subtree.known()) continue;
        if (p.value == memo::unchanged) {
            HOZZA_CHECK(full.minKoltseg == running + slack, "M4 (a piece that changed nothing, at its ends)");
            continue;
        }
        HOZZA_CHECK(full.minKoltseg == running + p.value && p.value < slack, "M4 (a piece's value, at its ends)");
        for (int c = i; c <= at.M; ++c) HOZZA_CHECK(full.Y[c] == memo::rowOf(p, c), "M2 (a piece's rows, at its ends)");
    }
}

}  // namespace checks
#endif
