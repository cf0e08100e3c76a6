// The search cut four ways (see bounds.hpp).
#include "bounds.hpp"

#include <algorithm>

#include "cheapest.hpp"
#include "lib/cheapest.hpp"

#include "lib/search.hpp"

namespace {

constexpr std::int64_t none = Beside::none;

// One way of cutting as the search goes: its best total so far and its counts.
struct Way {
    Cut cut;
    std::int64_t best = Ceiling;
    Tally tally;
};

// The cheapest cost of a column among the free rows, the row that has it,
// and the next cheapest: what the column costs at least without that row.
struct CheapestFree {
    std::int64_t first = none, second = none;
    int row = 0;
};
using ColumnsAfter = std::array<CheapestFree, problem::Columns + 2>;

// What the ways know of a node of the search, a column with the rows of the
// columns before it: which of them are at it, a bit each, the rows still
// free, and, where a way at it needs them, the cheapest free costs of the
// columns after it.
struct Node {
    unsigned ways = 0;
    bound::RowSet free{};
    bool needColumns = false;
    ColumnsAfter columns;
};

// main.cpp's search watched for every way it carries, with a cut of its
// own: a row is stepped into when some way that is at its node lets it
// through, and each way counts the steps it takes itself.  Each row
// considered, and each cost scanned while a bound is worked out, takes a
// unit of work; the search stops where the work runs out.
class Sweep : public Watch {
public:
    Sweep(const Problem& problem, long long work) : work_(work) {
        s.tabla = tableOf(problem);
        s.N = problem.n;
        s.M = problem.m;
        s.minKoltseg = Ceiling;
        bound::allRows(node_[1].free, s.N);
    }

    SearchState s;          // the search's state
    std::vector<Way> ways;  // the ways it carries
    bool stopped = false;   // out of work, or at the last step wanted
    // Beside the program's steps (ways: Running, Columns, Assignment).
    Beside* beside = nullptr;
    long long stepsWanted = 0;

    // All the ways are at the first column.
    void start() { node_[1].ways = (1u << ways.size()) - 1; }

    // What the ways at a node entered afresh need to know of the columns
    // left: the cheapest free costs also for the assignment bound, which is
    // never below them (an assignment gives each column a free row, at least
    // its cheapest), so that an optimum is sought only where they let the
    // row through.  Beside the program, both for each of its steps.
    void beforeScan(const SearchState& at) {
        here_ = &node_[at.i];
        if (at.X[at.i] != 0) return;  // the scan resumes after a row
        Node& node = *here_;
        node.needColumns = beside != nullptr && (node.ways & bit(0)) != 0;
        for (std::size_t w = 0; w < ways.size(); ++w)
            if ((node.ways & bit(w)) != 0 && ways[w].cut != Cut::Running && ways[w].cut != Cut::None)
                node.needColumns = true;
        if (node.needColumns) cheapestOf(at.i + 1, node.free, node.columns);
    }
    void candidate(int j) {
        if (j <= s.N && --work_ < 0) stopped = true;
    }
    // The cut: whether no way at the node lets row j through.  A row taken
    // is turned down here at once, with no bound worked out for it, rather
    // than by Rossz_eset, which would look for the column that holds it:
    // the counts do not tell the two apart.
    bool overTheBound(const SearchState& at, int j) {
        if (stopped) return true;
        const int i = at.i;
        const Node& node = *here_;
        if (!node.free.has[static_cast<std::size_t>(j)]) return true;
        const std::int64_t cost = at.tabla[j][i];
        left_ = node.free;
        bound::takeRow(left_, j);
        const std::int64_t withRowJ = at.koltsegLehetoseg + cost;
        const std::int64_t restColumns = node.needColumns ? restOfColumns(node.columns, i + 1, at.M, j) : none;
        bool sought = false;
        std::int64_t restAssignment = none;
        const auto assignment = [&]() {
            if (!sought && restColumns != none) restAssignment = optimum(i + 1, left_);
            sought = true;
            return restAssignment;
        };
        const auto within = [&](std::int64_t rest, std::int64_t best) {
            return rest != none && !problem::overTheBound(withRowJ, rest, best);
        };
        into_ = 0;
        for (std::size_t w = 0, count = ways.size(); w < count; ++w) {
            if ((node.ways & bit(w)) == 0) continue;
            const Way& way = ways[w];
            const bool passes = way.cut == Cut::None      ? true
                                : way.cut == Cut::Running ? !problem::overTheBound(at.koltsegLehetoseg, cost, way.best)
                                : way.cut == Cut::Columns ? within(restColumns, way.best)
                                                          : within(restColumns, way.best) && within(assignment(), way.best);
            if (passes) into_ |= bit(w);
        }
        if (into_ == 0) return true;
        if (beside != nullptr && (into_ & bit(0)) != 0) {
            if (beside->steps >= stepsWanted) {
                stopped = true;
                return true;
            }
            const std::int64_t rests[2] = {restColumns, assignment()};
            for (std::size_t b = 0; b < 2; ++b) {
                beside->better[b].rest.push_back(rests[b]);
                beside->better[b].visits.push_back((into_ & bit(b + 1)) != 0);
            }
            ++beside->steps;
        }
        return false;
    }
    // A row the cut lets through is free, as the cut turned the taken ones
    // down: it takes the column, with no Rossz_eset to look for a column
    // that holds it.
    bool passesRowsBy() const { return true; }
    Decision passBy(const SearchState& /*at*/, int /*j*/) const { return Decision::Takes; }
    // The row let through takes the column: the ways that let it through
    // step into it.
    void which(int /*melyik*/) {
        for (std::size_t w = 0; w < ways.size(); ++w)
            if ((into_ & bit(w)) != 0) ++ways[w].tally.forward;
        Node& child = node_[s.i + 1];
        child.ways = into_;
        child.free = left_;
    }
    void complete(std::int64_t total, bool /*improves*/) {
        const unsigned at = node_[s.i].ways;
        for (std::size_t w = 0; w < ways.size(); ++w) {
            if ((at & bit(w)) == 0) continue;
            Way& way = ways[w];
            ++way.tally.complete;
            if (!problem::improves(total, way.best)) continue;
            way.best = total;
            way.tally.found = true;
            way.tally.total = total;
            for (int c = 1; c <= s.M; ++c) way.tally.rows[static_cast<std::size_t>(c)] = s.X[c];
            if (beside != nullptr && w > 0) beside->better[w - 1].improvements.emplace_back(beside->steps, total);
        }
    }
    bool goesOn() const { return !stopped; }

    // The least that columns from..m cost with distinct rows of free, as the
    // cheapest assignment finds it (lib/cheapest.hpp): the value of an
    // optimal assignment of them, the sum of its duals; none where they
    // cannot all be given rows.
    std::int64_t optimum(int from, const bound::RowSet& free) {
        bool feasible = false;
        const std::int64_t value = cheapest::optimum(s.tabla, from, s.M, free, feasible);
        work_ -= static_cast<long long>(s.M - from + 1) * std::max(free.count, 1);
        return feasible ? value : none;
    }

    void cheapestOf(int from, const bound::RowSet& free, ColumnsAfter& columns) {
        for (int c = from; c <= s.M; ++c) {
            CheapestFree& k = columns[static_cast<std::size_t>(c)];
            k = CheapestFree{};
            for (int n = 0; n < free.count; ++n) {
                const int r = free.list[n];
                const std::int64_t cost = s.tabla[r][c];
                if (cost == 0) continue;
                if (cost < k.first) {
                    k.second = k.first;
                    k.first = cost;
                    k.row = r;
                } else if (cost < k.second) {
                    k.second = cost;
                }
            }
        }
        work_ -= static_cast<long long>(s.M - from + 1) * std::max(free.count, 1);
    }

    // What columns from..m cost at least, each at its cheapest free row but
    // row j (0: none left out); none where a column has no such row.
    static std::int64_t restOfColumns(const ColumnsAfter& columns, int from, int m, int j) {
        std::int64_t sum = 0;
        for (int c = from; c <= m; ++c) {
            const CheapestFree& k = columns[static_cast<std::size_t>(c)];
            const std::int64_t cost = k.row == j ? k.second : k.first;
            if (cost == none) return none;
            sum += cost;
        }
        return sum;
    }

    const bound::RowSet& allRows() const { return node_[1].free; }

private:
    static unsigned bit(std::size_t w) { return 1u << w; }

    long long work_;  // units left
    std::array<Node, problem::Columns + 2> node_{};  // by column, the nodes on the search's path
    Node* here_ = nullptr;  // the node of the column scanned
    unsigned into_ = 0;     // the ways that let the row weighed last through
    bound::RowSet left_{};  // the rows free below it
};

}  // namespace

Tally countCut(const Problem& problem, Cut cut, long long work) {
    Sweep w(problem, work);
    w.ways.push_back(Way{cut, Ceiling, Tally{}});
    w.start();
    search(w.s, w);
    Tally tally = w.ways[0].tally;
    tally.done = !w.stopped;
    return tally;
}

Beside besideTheProgram(const Problem& problem, long long steps, long long work) {
    Beside beside;
    Sweep w(problem, work);
    w.beside = &beside;
    w.stepsWanted = steps;
    for (Cut cut : {Cut::Running, Cut::Columns, Cut::Assignment}) w.ways.push_back(Way{cut, Ceiling, Tally{}});
    w.start();
    // Before any step: what all the columns cost at least.
    ColumnsAfter columns;
    w.cheapestOf(1, w.allRows(), columns);
    beside.better[0].rootRest = Sweep::restOfColumns(columns, 1, w.s.M, 0);
    beside.better[1].rootRest = w.optimum(1, w.allRows());
    search(w.s, w);
    beside.done = !w.stopped || beside.steps >= steps;
    return beside;
}

namespace {

// The work each count is given: the four counts and the steps beside the
// program's take about a second in all in the page's WebAssembly (built for
// size, some ten times slower than natively) where every one runs out.
constexpr long long countWork = 5'000'000;
constexpr long long besideWork = 5'000'000;

const char* cutName(Cut cut) {
    switch (cut) {
    case Cut::Running: return "running";
    case Cut::Columns: return "columns";
    case Cut::Assignment: return "assignment";
    case Cut::None: return "none";
    }
    return "";
}

bool same(const Tally& a, const Tally& b, int m) {
    if (a.forward != b.forward || a.complete != b.complete || a.found != b.found) return false;
    if (!a.found) return true;
    if (a.total != b.total) return false;
    for (int c = 1; c <= m; ++c)
        if (a.rows[static_cast<std::size_t>(c)] != b.rows[static_cast<std::size_t>(c)]) return false;
    return true;
}

std::string tallyJson(Cut cut, const Tally& t, int m, const char* from) {
    std::string rows = "[";
    for (int c = 1; t.found && c <= m; ++c)
        rows += (c > 1 ? "," : "") + std::to_string(t.rows[static_cast<std::size_t>(c)]);
    rows += "]";
    return std::string("{\"cut\":\"") + cutName(cut) + "\",\"forward\":" + std::to_string(t.forward) +
           ",\"complete\":" + std::to_string(t.complete) +
           ",\"total\":" + (t.found ? std::to_string(t.total) : "null") + ",\"rows\":" + rows +
           ",\"done\":" + (t.done ? "true" : "false") + ",\"from\":\"" + from + "\"}";
}

std::string restJson(std::int64_t rest) { return rest == none ? "null" : std::to_string(rest); }

// The steps of the program's search that a better bound's search visits,
// as the lengths of runs, visited first: "3,2,5" is three visited, two not,
// five visited.  A step not visited has every step below it not visited
// too, so the runs are few.
std::string runsOf(const std::vector<bool>& visits) {
    std::string runs;
    bool value = true;
    long long length = 0;
    for (bool v : visits) {
        if (v != value) {
            runs += (runs.empty() ? "" : ",") + std::to_string(length);
            value = v;
            length = 0;
        }
        ++length;
    }
    if (length > 0 || !runs.empty()) runs += (runs.empty() ? "" : ",") + std::to_string(length);
    return runs;
}

std::string betterJson(const Beside::Better& b) {
    std::string rest;
    for (std::size_t k = 0; k < b.rest.size(); ++k)
        rest += (k > 0 ? "," : "") + (b.rest[k] == none ? std::string("n") : std::to_string(b.rest[k]));
    std::string improvements = "[";
    for (std::size_t k = 0; k < b.improvements.size(); ++k)
        improvements += std::string(k > 0 ? "," : "") + "[" + std::to_string(b.improvements[k].first) + "," +
                        std::to_string(b.improvements[k].second) + "]";
    improvements += "]";
    return "{\"root\":" + restJson(b.rootRest) + ",\"rest\":\"" + rest + "\",\"visits\":\"" + runsOf(b.visits) +
           "\",\"improvements\":" + improvements + "}";
}

}  // namespace

std::string boundsData(const Problem& problem, const Tally& fromTrace) {
    const int m = problem.m;
    // The program's own: the trace's counts where it is whole (the recount
    // must agree), the recount's where the trace stops early.
    const Tally recount = countCut(problem, Cut::Running, countWork);
    std::string agrees = "null";
    if (fromTrace.done && recount.done) agrees = same(fromTrace, recount, m) ? "true" : "false";
    std::string ways = "[";
    if (fromTrace.done) {
        ways += tallyJson(Cut::Running, fromTrace, m, "trace");
    } else if (recount.done) {
        ways += tallyJson(Cut::Running, recount, m, "recount");
    } else {
        const bool further = recount.forward > fromTrace.forward;
        ways += tallyJson(Cut::Running, further ? recount : fromTrace, m, further ? "recount" : "trace");
    }
    for (Cut cut : {Cut::Columns, Cut::Assignment, Cut::None})
        ways += "," + tallyJson(cut, countCut(problem, cut, countWork), m, "recount");
    ways += "]";
    const Beside beside = besideTheProgram(problem, fromTrace.forward, besideWork);
    return "{\"ways\":" + ways + ",\"agrees\":" + agrees + ",\"steps\":{\"count\":" + std::to_string(beside.steps) +
           ",\"done\":" + (beside.done ? "true" : "false") + ",\"columns\":" + betterJson(beside.better[0]) +
           ",\"assignment\":" + betterJson(beside.better[1]) + "}}";
}
