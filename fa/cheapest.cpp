// The cheapest assignment of an echoed problem (see cheapest.hpp), as
// lib/cheapest.hpp finds it for the program's --cheapest.
#include "cheapest.hpp"

#include "lib/cheapest.hpp"
#include "lib/result_json.hpp"

bool hasNegativeCost(const Problem& problem) {
    for (int r = 1; r <= problem.n; ++r)
        for (int c = 1; c <= problem.m; ++c)
            if (problem.cost[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] < 0) return true;
    return false;
}

problem::CostTable tableOf(const Problem& problem) {
    problem::CostTable table{};
    for (int r = 1; r <= problem.n; ++r)
        for (int c = 1; c <= problem.m; ++c)
            table[r][c] = static_cast<int>(problem.cost[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    return table;
}

Cheapest cheapestAssignment(const Problem& problem) {
    Cheapest cheapest;
    const int n = problem.n, m = problem.m;
    if (m < 1 || n < 1) return cheapest;
    const cheapest::Found found = cheapest::find(tableOf(problem), n, m);
    // The ceiling itself counts as not found, as in the searches, whose best starts there and
    // gives way only to a strictly lower total.
    if (found.total >= Ceiling) return cheapest;
    cheapest.found = true;
    cheapest.total = found.total;
    for (int c = 1; c <= m; ++c) cheapest.rows[static_cast<std::size_t>(c)] = found.rows[c];
    return cheapest;
}

std::string missedCheapest(const Problem& problem, std::int64_t best) {
    // With no negative cost a running total never falls, so the cut loses nothing. With best 4, a
    // first cost of 5 is cut even if a following -3 would bring the total to 2.
    if (!hasNegativeCost(problem)) return "";
    const Cheapest cheapest = cheapestAssignment(problem);
    // An equal total is no miss.
    if (!cheapest.found || cheapest.total >= best) return "";
    std::string rows;
    for (int c = 1; c <= problem.m; ++c) rows += " " + std::to_string(cheapest.rows[static_cast<std::size_t>(c)]);
    return "total " + std::to_string(cheapest.total) + ", rows" + rows +
           ", which the search's cut missed: it takes every running total for a lower bound of the final one, "
           "which holds only when no cost is negative";
}

std::string whyNone(const Problem& problem) {
    // Without rows nothing can take a column.  Where the echo shows no
    // column the search still gives column 1 a row, from costs the echo does
    // not show.
    if (problem.n < 1) return ": no assignment exists";
    if (problem.m < 1) return "";
    const resultjson::Status why = resultjson::statusOf(tableOf(problem), problem.n, problem.m, problem::Ceiling);
    return why == resultjson::Status::Ceiling ? ": none below the ceiling of " + std::to_string(problem::Ceiling)
                                              : std::string(": no assignment exists");
}
