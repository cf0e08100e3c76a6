// The pieces of what a subtree ends with (lib/pieces.hpp), held against a
// full search of the subtree written here, on small problems: every piece
// made must hold its value over the whole of its interval (D6, D7), reach no
// further than the slacks on which the search decides alike, and no less
// far either, and the rows it rebuilds must be the last improvement's (D8).
// The search of the whole problem is held to the traced run elsewhere (the
// property and differential tests); these cases tell which part went wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lib/pieces.hpp"

namespace {

struct Problem {
    int n = 0;
    int m = 0;
    problem::CostTable tabla{};
};

// What the full search leaves the subtree of the rows `taken` with, entered
// at `column` with the slack s: the slack it leaves with, whether something
// improved in there, and the last improvement's rows.  A row is turned down
// as the cut (lib/problem.hpp) turns it down, relative to the slack.
struct Below {
    std::int64_t value = 0;
    bool improved = false;
    problem::Assignment rows{};
};

Below fullBelow(const Problem& p, need::RowBits taken, int column, std::int64_t s) {
    Below b;
    b.value = s;
    for (int j = 1; j <= p.n; ++j) {
        const int c = p.tabla[j][column];
        if (c == 0 || (taken & need::bit(j)) != 0 || problem::overTheBound(0, c, b.value)) continue;
        if (column == p.m) {
            if (c < b.value) {
                b.value = c;
                b.improved = true;
                b.rows[column] = j;
            }
            continue;
        }
        const Below sub = fullBelow(p, taken | need::bit(j), column + 1, b.value - c);
        if (!sub.improved) continue;
        b.value = c + sub.value;
        b.improved = true;
        b.rows = sub.rows;
        b.rows[column] = j;
    }
    return b;
}

// The decisions that the slack s makes the search take below `taken`: the
// first row whose subtree improves, then those of that subtree at the slack
// it enters it with; after the first improvement nothing depends on s
// (D7).  Empty where nothing improves.
std::string decisions(const Problem& p, need::RowBits taken, int column, std::int64_t s) {
    for (int j = 1; j <= p.n; ++j) {
        const int c = p.tabla[j][column];
        if (c == 0 || (taken & need::bit(j)) != 0 || problem::overTheBound(0, c, s)) continue;
        if (column == p.m) {
            if (c < s) return std::to_string(j);
            continue;
        }
        if (fullBelow(p, taken | need::bit(j), column + 1, s - c).improved)
            return std::to_string(j) + " " + decisions(p, taken | need::bit(j), column + 1, s - c);
    }
    return "";
}

// Small problems of three kinds: chains of geometric negative costs, ties
// with a few negated, and costs from -50 to 100; a few pairs left out.
Problem randomProblem(std::mt19937& rng, int kind) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Problem p;
    p.n = pick(3, 7);
    p.m = pick(2, p.n);
    const int base = pick(2, 5);
    for (int r = 1; r <= p.n; ++r)
        for (int c = 1; c <= p.m; ++c) {
            if (pick(1, 8) == 1) continue;
            int cost = 0;
            if (kind == 0) {
                int weight = r;
                for (int e = c; e < p.m; ++e) weight *= base;
                cost = c == 1 || pick(1, 10) == 1 ? pick(1, 20) : -weight - pick(0, 2);
            } else if (kind == 1) {
                cost = pick(1, 3) * (pick(1, 6) == 1 ? -1 : 1);
            } else {
                cost = pick(-50, 100);
            }
            p.tabla[r][c] = cost == 0 ? 1 : cost;
        }
    return p;
}

std::string tableText(const Problem& p) {
    std::string text = std::to_string(p.n) + " x " + std::to_string(p.m) + ":";
    for (int r = 1; r <= p.n; ++r) {
        text += "\n ";
        for (int c = 1; c <= p.m; ++c) text += " " + std::to_string(p.tabla[r][c]);
    }
    return text;
}

// The first row whose subtree improves at the slack s, or 0.
int firstRow(const Problem& p, need::RowBits taken, int column, std::int64_t s) {
    const std::string decided = decisions(p, taken, column, s);
    return decided.empty() ? 0 : std::stoi(decided);
}

// Asks the pieces what the subtrees of a few sets end with, at every slack
// up to past the costs' reach, against the full search; then holds every
// piece made to the full search.  Where the table marks the sets that end
// at their optimum, a piece holds one value over its interval, with one
// first row (D7); where it does not, each piece is exactly the slacks on
// which the search decides alike, and rebuilds its rows with no new piece.
void checkPieces(const Problem& p, bool marked, int& checked) {
    need::NeedTable t;
    ASSERT_TRUE(need::build(t, p.tabla, p.n, p.m));
    ASSERT_TRUE(t.narrow);
    need::NeedTable asMade;  // the table before any piece took numbers out of it
    ASSERT_TRUE(need::build(asMade, p.tabla, p.n, p.m));
    if (marked) {
        ASSERT_TRUE(need::markOptima(t, p.tabla));
        ASSERT_TRUE(need::markOptima(asMade, p.tabla));
    } else {
        t.optimaSought = true;  // never marked, however many pieces come
    }
    need::Pieces pieces;
    for (need::RowBits S : {0u, 1u, 2u, 3u, 5u}) {
        if (need::rowsIn(S) >= p.m) continue;
        for (std::int64_t s = 0; s <= 400; s += 1 + s / 16) {
            std::int64_t value = 0;
            problem::Assignment rows{};
            ASSERT_TRUE(need::outcome(t, p.tabla, pieces, S, s, value, rows));
            const int column = need::rowsIn(S) + 1;
            const Below want = fullBelow(p, S, column, s);
            ASSERT_EQ(value, want.value) << tableText(p) << "\nset " << S << " slack " << s;
            if (!want.improved) continue;
            for (int c = column; c <= p.m; ++c)
                ASSERT_EQ(rows[c], want.rows[c]) << tableText(p) << "\nset " << S << " slack " << s << " column " << c;
        }
    }
    ASSERT_EQ(pieces.dropped, 0u);
    // Every piece made, here and below, against the full search.
    const need::Store<std::int32_t>& store = pieces.narrow;
    for (need::RowBits S = 0; S < (need::RowBits{1} << t.rows); ++S) {
        const std::int32_t entry = t.narrow[S];  // where its number went, once it has a piece
        if (entry >= 0) continue;
        ASSERT_EQ(store.numbers[~entry], asMade.numberAsKept(S)) << tableText(p) << "\nset " << S << " (its number, moved)";
        ASSERT_FALSE(need::endsAtOptimum(store.numbers[~entry])) << tableText(p) << "\nset " << S << " (D12: it needs none)";
        const int column = need::rowsIn(S) + 1;
        for (std::int64_t at = need::detail::firstOf(entry); at >= 0; at = store.numbers[at + 3]) {
            const need::Piece<std::int32_t> piece = need::detail::pieceAt(store, at);
            ++checked;
            const std::string where = tableText(p) + "\nset " + std::to_string(S) + " piece [" +
                                      std::to_string(piece.lo) + ", " + std::to_string(piece.hi) + "]" +
                                      (marked ? " (marked)" : "");
            // No slack below 0 is ever asked for, none far past the costs'
            // reach either.
            const std::int64_t lo = std::max<std::int64_t>(piece.lo, 0);
            const std::int64_t hi = std::min<std::int64_t>(piece.hi, 1 << 20);
            ASSERT_LE(lo, hi) << where;
            const std::string decided = decisions(p, S, column, lo);
            ASSERT_FALSE(decided.empty()) << where;
            if (marked) {
                ASSERT_EQ(firstRow(p, S, column, hi), firstRow(p, S, column, lo)) << where << " (D7: one first row)";
                for (const std::int64_t s : {lo, lo + (hi - lo) / 3, lo + (hi - lo) / 2, hi})
                    ASSERT_EQ(fullBelow(p, S, column, s).value, piece.value) << where << " at " << s;
            } else {
                ASSERT_EQ(decisions(p, S, column, hi), decided) << where << " (decides otherwise at its two ends)";
                if (piece.lo > 0) {
                    ASSERT_NE(decisions(p, S, column, lo - 1), decided) << where << " (too short down)";
                }
                if (piece.hi < 1 << 20) {
                    ASSERT_NE(decisions(p, S, column, hi + 1), decided) << where << " (too short up)";
                }
            }
            for (const std::int64_t s : {lo, hi}) {
                const Below want = fullBelow(p, S, column, s);
                ASSERT_EQ(piece.value, want.value) << where << " at " << s;
                // The rows rebuilt from it.
                const std::size_t before = store.count;
                std::int64_t value = 0;
                problem::Assignment rows{};
                ASSERT_TRUE(need::outcome(t, p.tabla, pieces, S, s, value, rows));
                if (!marked) {
                    ASSERT_EQ(store.count, before) << where << " at " << s << " (D8: no new piece)";
                }
                for (int c = column; c <= p.m; ++c)
                    ASSERT_EQ(rows[c], want.rows[c]) << where << " at " << s << " column " << c << " (the rows rebuilt)";
            }
        }
    }
}

TEST(Pieces, HoldTheirValueOnTheSlacksThatDecideAlike) {
    std::mt19937 rng(20270102);
    int checked = 0;
    for (int round = 0; round < 900; ++round) {
        const Problem p = randomProblem(rng, round % 3);
        checkPieces(p, round % 2 == 1, checked);
        if (HasFatalFailure()) return;
    }
    std::printf("%d pieces checked\n", checked);
}

// What every completion of the rows `taken` says, by brute force: its need
// (D1, D2) and its lowest total (D11); none where there is no completion.
struct Every {
    std::int64_t need = std::int64_t{1} << 50;
    std::int64_t opt = std::int64_t{1} << 50;
    bool any = false;
};

Every everyCompletion(const Problem& p, need::RowBits taken, int column) {
    if (column > p.m) return {problem::improvementMargin, 0, true};
    Every least;
    for (int j = 1; j <= p.n; ++j) {
        const int c = p.tabla[j][column];
        if (c == 0 || (taken & need::bit(j)) != 0) continue;
        const Every below = everyCompletion(p, taken | need::bit(j), column + 1);
        if (!below.any) continue;
        least.need = std::min(least.need, std::max<std::int64_t>(c, c + below.need));
        least.opt = std::min(least.opt, c + below.opt);
        least.any = true;
    }
    return least;
}

// markOptima marks exactly the sets whose need is their lowest total plus
// the margin (D11), where every total fits the bounds' 16 bits; and each
// one marked ends at its optimum at every slack from its need up (D12).
TEST(Pieces, TheSetsThatEndAtTheirOptimumAreMarkedAndEndThere) {
    std::mt19937 rng(20270103);
    int marked = 0, unmarked = 0;
    for (int round = 0; round < 600; ++round) {
        const int kind = round % 3;
        const Problem p = randomProblem(rng, kind);
        need::NeedTable t;
        ASSERT_TRUE(need::build(t, p.tabla, p.n, p.m));
        for (need::RowBits S = 0; S < (need::RowBits{1} << p.n); ++S)
            ASSERT_EQ(need::endsAtOptimum(t.numberAsKept(S)), need::rowsIn(S) == p.m)
                << tableText(p) << "\nset " << S << " (before the pass, only the complete sets)";
        ASSERT_TRUE(need::markOptima(t, p.tabla));
        for (need::RowBits S = 0; S < (need::RowBits{1} << p.n); ++S) {
            const int held = need::rowsIn(S);
            if (held > p.m) continue;
            const std::string where = tableText(p) + "\nset " + std::to_string(S);
            const Every every = everyCompletion(p, S, held + 1);
            const bool atOptimum = every.any && every.need >= 0 && every.need == every.opt + problem::improvementMargin;
            const bool said = need::endsAtOptimum(t.numberAsKept(S));
            if (said) {
                ASSERT_TRUE(atOptimum) << where << " (marked, but its need is not its optimum's)";
            } else if (kind != 0) {  // small costs: every bound is exact
                ASSERT_FALSE(atOptimum) << where << " (not marked)";
            }
            (said ? marked : unmarked) += 1;
            if (!said || held == p.m) continue;
            for (std::int64_t s = every.need; s <= every.need + 300; s += 1 + (s - every.need) / 8) {
                const Below below = fullBelow(p, S, held + 1, s);
                ASSERT_TRUE(below.improved) << where << " at " << s;
                ASSERT_EQ(below.value, every.opt) << where << " at " << s << " (D12)";
            }
        }
    }
    EXPECT_GT(marked, 0);
    EXPECT_GT(unmarked, 0);
}

// Slacks near the most that 32-bit numbers hold (lib/need.hpp, D4: below
// 2^30 - 1): a cost far below 0 in the first column leaves the columns after
// it that much slack, and every piece's ends must reach as far as the
// slacks that come, or every question is folded anew.  The first problem
// is the smallest one known whose pieces fall short where their ends are
// cut to 2^28; the others are made around it.  Each with and without the
// sets that end at their optimum marked, against the full search at
// slacks from the ceiling up to the most any search is entered with.
TEST(Pieces, HoldAtTheSlacksOf32Bits) {
    std::vector<Problem> cases;
    Problem first;
    first.n = 4;
    first.m = 3;
    first.tabla[1][1] = -300000000;
    first.tabla[2][2] = 5;
    first.tabla[3][2] = 1;
    first.tabla[4][3] = 1;
    cases.push_back(first);
    std::mt19937 rng(20270105);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 60; ++round) {
        Problem p;
        p.n = pick(3, 6);
        p.m = pick(2, p.n);
        for (int r = 1; r <= p.n; ++r)
            for (int c = 1; c <= p.m; ++c) {
                if (pick(1, 4) == 1) continue;
                p.tabla[r][c] = c == 1 && pick(0, 1) == 0 ? -pick(1 << 28, (1 << 30) - (1 << 27)) / p.m : pick(-20, 20);
                if (p.tabla[r][c] == 0) p.tabla[r][c] = 1;
            }
        cases.push_back(p);
    }
    for (const Problem& p : cases)
        for (const bool marked : {false, true}) {
            need::NeedTable t;
            ASSERT_TRUE(need::build(t, p.tabla, p.n, p.m));
            ASSERT_TRUE(t.narrow) << tableText(p);
            if (marked) {
                ASSERT_TRUE(need::markOptima(t, p.tabla));
            } else {
                t.optimaSought = true;
            }
            // The most slack any search enters the problem with (D4).
            std::int64_t most = problem::Ceiling;
            for (int c = 1; c <= p.m; ++c) {
                int lowest = 0;
                for (int r = 1; r <= p.n; ++r) lowest = std::min(lowest, p.tabla[r][c]);
                most -= lowest;
            }
            need::Pieces pieces;
            for (std::int64_t s = problem::Ceiling; s <= most; s = std::min(s * 3 / 2 + 7, s == most ? most + 1 : most)) {
                std::int64_t value = 0;
                problem::Assignment rows{};
                ASSERT_TRUE(need::outcome(t, p.tabla, pieces, 0, s, value, rows));
                const Below want = fullBelow(p, 0, 1, s);
                ASSERT_EQ(value, want.value) << tableText(p) << "\nslack " << s << (marked ? " (marked)" : "");
                if (!want.improved) continue;
                for (int c = 1; c <= p.m; ++c)
                    ASSERT_EQ(rows[c], want.rows[c]) << tableText(p) << "\nslack " << s << " column " << c;
                if (marked) continue;
                // Asked again, it is answered from the pieces it made, which
                // hold at that slack (D7, D8).
                const std::size_t made = pieces.count();
                ASSERT_TRUE(need::outcome(t, p.tabla, pieces, 0, s, value, rows));
                ASSERT_EQ(pieces.count(), made) << tableText(p) << "\nslack " << s << " (its pieces fall short of it)";
            }
        }
}

// Where the pieces would take more memory than their share, they give way,
// in the middle of a question too (D13): the answers stay the full
// search's, with the memory held to the share.
TEST(Pieces, GiveWayToTheirShareOfMemory) {
    std::mt19937 rng(20270104);
    std::size_t dropped = 0;
    for (int round = 0; round < 300; ++round) {
        const Problem p = randomProblem(rng, 0);
        need::NeedTable t;
        ASSERT_TRUE(need::build(t, p.tabla, p.n, p.m));
        t.optimaSought = round % 2 == 0;  // half of them with the optima marked as the pieces grow
        need::Pieces pieces;
        // The table and room for three first pieces.
        pieces.memory = t.sets() * sizeof(std::int32_t) + 3 * need::detail::First * sizeof(std::int32_t);
        for (std::int64_t s = 0; s <= 400; s += 1 + s / 16) {
            std::int64_t value = 0;
            problem::Assignment rows{};
            ASSERT_TRUE(need::outcome(t, p.tabla, pieces, 0, s, value, rows)) << tableText(p) << "\nslack " << s;
            ASSERT_LE(pieces.narrow.room, 3 * need::detail::First) << tableText(p) << "\nslack " << s;
            const Below want = fullBelow(p, 0, 1, s);
            ASSERT_EQ(value, want.value) << tableText(p) << "\nslack " << s;
            if (!want.improved) continue;
            for (int c = 1; c <= p.m; ++c) ASSERT_EQ(rows[c], want.rows[c]) << tableText(p) << "\nslack " << s;
        }
        dropped += pieces.dropped;
    }
    EXPECT_GT(dropped, 0u);
}

}  // namespace
