// The search cut four ways (see bounds.hpp).
#include "bounds.hpp"

#include <algorithm>

#include "cheapest.hpp"
#include "lib/cheapest.hpp"

namespace {

constexpr std::int64_t none = Beside::none;

// One way of cutting as the walk goes: its best total so far and its counts.
struct Search {
    Cut cut;
    std::int64_t best = Ceiling;
    Tally tally;
};

// The sweep through the search tree, shared by every search it carries: a
// row is stepped into when some search that is at its node lets it through,
// and each search counts the steps it takes itself.  mask: the searches at
// a node, a bit each.
struct Sweep {
    int n = 0, m = 0;
    problem::CostTable table{};
    ColumnRows x{};  // x[c]: the row column c holds
    bound::RowSet free{};
    std::vector<Search> searches;
    long long work = 0;   // units left
    bool stopped = false; // out of work, or at the last step wanted
    // Beside the program's steps (searches: Running, Columns, Assignment).
    Beside* beside = nullptr;
    long long stepsWanted = 0;
};

// The cheapest cost of a column among the free rows, the row that has it,
// and the next cheapest: what the column costs at least without that row.
struct CheapestFree {
    std::int64_t first = none, second = none;
    int row = 0;
};

// The least that columns from..m cost with distinct rows of free, as the
// cheapest assignment finds it (lib/cheapest.hpp): the value of an optimal
// assignment of them, the sum of its duals; none where they cannot all be
// given rows.
std::int64_t optimum(Sweep& w, int from, const bound::RowSet& free) {
    bool feasible = false;
    const std::int64_t value = cheapest::optimum(w.table, from, w.m, free, feasible);
    w.work -= static_cast<long long>(w.m - from + 1) * std::max(free.count, 1);
    return feasible ? value : none;
}

void cheapestOf(Sweep& w, int from, std::array<CheapestFree, MaxM + 2>& columns) {
    for (int c = from; c <= w.m; ++c) {
        CheapestFree& k = columns[static_cast<std::size_t>(c)];
        k = CheapestFree{};
        for (int n = 0; n < w.free.count; ++n) {
            const int r = w.free.list[n];
            const std::int64_t cost = w.table[r][c];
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
    w.work -= static_cast<long long>(w.m - from + 1) * std::max(w.free.count, 1);
}

// What columns from..m cost at least, each at its cheapest free row but row
// j (0: none left out); none where a column has no such row.
std::int64_t restOfColumns(const std::array<CheapestFree, MaxM + 2>& columns, int from, int m, int j) {
    std::int64_t sum = 0;
    for (int c = from; c <= m; ++c) {
        const CheapestFree& k = columns[static_cast<std::size_t>(c)];
        const std::int64_t cost = k.row == j ? k.second : k.first;
        if (cost == none) return none;
        sum += cost;
    }
    return sum;
}

void visit(Sweep& w, int i, std::int64_t running, unsigned mask) {
    const auto bit = [](std::size_t s) { return 1u << s; };
    if (i > w.m) {  // a complete assignment
        for (std::size_t s = 0; s < w.searches.size(); ++s) {
            if ((mask & bit(s)) == 0) continue;
            Search& search = w.searches[s];
            ++search.tally.complete;
            if (running >= search.best) continue;
            search.best = running;
            search.tally.found = true;
            search.tally.total = running;
            search.tally.rows = w.x;
            if (w.beside != nullptr && s > 0) w.beside->better[s - 1].improvements.emplace_back(w.beside->steps, running);
        }
        return;
    }
    // What the searches at this node need to know of the columns left: the
    // cheapest free costs also for the assignment bound, which is never
    // below them (an assignment gives each column a free row, at least its
    // cheapest), so that an optimum is sought only where they let the row
    // through.  Beside the program, both for each of its steps.
    bool needColumns = w.beside != nullptr && (mask & bit(0)) != 0;
    for (std::size_t s = 0; s < w.searches.size(); ++s)
        if ((mask & bit(s)) != 0 && w.searches[s].cut != Cut::Running && w.searches[s].cut != Cut::None) needColumns = true;
    std::array<CheapestFree, MaxM + 2> columns;
    if (needColumns) cheapestOf(w, i + 1, columns);

    for (int j = 1; j <= w.n; ++j) {
        if (--w.work < 0) {
            w.stopped = true;
            return;
        }
        const std::int64_t cost = w.table[j][i];
        if (cost == 0 || !w.free.has[static_cast<std::size_t>(j)]) continue;
        bound::RowSet left = w.free;
        bound::takeRow(left, j);
        const std::int64_t withRowJ = running + cost;
        const std::int64_t restColumns = needColumns ? restOfColumns(columns, i + 1, w.m, j) : none;
        bool sought = false;
        std::int64_t restAssignment = none;
        const auto assignment = [&]() {
            if (!sought && restColumns != none) restAssignment = optimum(w, i + 1, left);
            sought = true;
            return restAssignment;
        };
        const auto within = [&](std::int64_t rest, std::int64_t best) {
            return rest != none && !problem::overTheBound(withRowJ, rest, best);
        };
        unsigned into = 0;
        for (std::size_t s = 0; s < w.searches.size(); ++s) {
            if ((mask & bit(s)) == 0) continue;
            const Search& search = w.searches[s];
            const bool passes = search.cut == Cut::None      ? true
                                : search.cut == Cut::Running ? !problem::overTheBound(running, cost, search.best)
                                : search.cut == Cut::Columns ? within(restColumns, search.best)
                                                             : within(restColumns, search.best) && within(assignment(), search.best);
            if (passes) into |= bit(s);
        }
        if (into == 0) continue;
        if (w.beside != nullptr && (into & bit(0)) != 0) {
            if (w.beside->steps >= w.stepsWanted) {
                w.stopped = true;
                return;
            }
            const std::int64_t rests[2] = {restColumns, assignment()};
            for (std::size_t b = 0; b < 2; ++b) {
                w.beside->better[b].rest.push_back(rests[b]);
                w.beside->better[b].visits.push_back((into & bit(b + 1)) != 0);
            }
            ++w.beside->steps;
        }
        for (std::size_t s = 0; s < w.searches.size(); ++s)
            if ((into & bit(s)) != 0) ++w.searches[s].tally.forward;
        const bound::RowSet before = w.free;
        w.x[static_cast<std::size_t>(i)] = j;
        w.free = left;
        visit(w, i + 1, withRowJ, into);
        w.free = before;
        w.x[static_cast<std::size_t>(i)] = 0;
        if (w.stopped) return;
    }
}

Sweep walkOf(const Problem& problem, long long work) {
    Sweep w;
    w.n = problem.n;
    w.m = problem.m;
    w.table = tableOf(problem);
    bound::allRows(w.free, w.n);
    w.work = work;
    return w;
}

}  // namespace

Tally countCut(const Problem& problem, Cut cut, long long work) {
    Sweep w = walkOf(problem, work);
    w.searches.push_back(Search{cut, Ceiling, Tally{}});
    visit(w, 1, 0, 1u);
    Tally tally = w.searches[0].tally;
    tally.done = !w.stopped;
    return tally;
}

Beside besideTheProgram(const Problem& problem, long long steps, long long work) {
    Beside beside;
    Sweep w = walkOf(problem, work);
    w.beside = &beside;
    w.stepsWanted = steps;
    for (Cut cut : {Cut::Running, Cut::Columns, Cut::Assignment}) w.searches.push_back(Search{cut, Ceiling, Tally{}});
    // Before any step: what all the columns cost at least.
    std::array<CheapestFree, MaxM + 2> columns;
    cheapestOf(w, 1, columns);
    beside.better[0].rootRest = restOfColumns(columns, 1, w.m, 0);
    beside.better[1].rootRest = optimum(w, 1, w.free);
    visit(w, 1, 0, 7u);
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
