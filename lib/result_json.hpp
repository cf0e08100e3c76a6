// result_json.hpp - a problem's result as one line of JSON, the one shape
// that the program's --json writes and the companion's page data holds:
//   {"total": 7, "rows": [2, 1], "status": "found"}
//   {"total": null, "rows": [], "status": "none"}     no assignment exists
//   {"total": null, "rows": [], "status": "ceiling"}  none below the ceiling
// and why a result is -1, worked out here alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/cheapest.hpp"
#include "lib/problem.hpp"

namespace resultjson {

enum class Status { Found, None, Ceiling };

// What a search's best total means: a result below the ceiling; else
// whether no assignment exists at all or none is below the ceiling.
inline Status statusOf(const problem::CostTable& tabla, int N, int M, std::int64_t total) {
    if (total < problem::Ceiling) return Status::Found;
    return cheapest::exists(tabla, N, M) ? Status::Ceiling : Status::None;
}

inline std::string_view nameOf(Status status) {
    switch (status) {
        case Status::Found: return "found";
        case Status::None: return "none";
        case Status::Ceiling: return "ceiling";
    }
    return "";
}

// Writes the result's fields, "total": ..., "rows": [...], "status": "...",
// through out.text(std::string_view) and out.number(std::int64_t), so that
// the program writes them into its lines in place and the page data into a
// string; callers that number their records put fields of their own before
// them.  rows[1..M] count where the status is Found.
template <class Out>
void writeFields(Out& out, Status status, std::int64_t total, const problem::Assignment& rows, int M) {
    const bool found = status == Status::Found;
    out.text("\"total\": ");
    if (found) out.number(total);
    else out.text("null");
    out.text(", \"rows\": [");
    for (int c = 1; found && c <= M; ++c) {
        if (c > 1) out.text(", ");
        out.number(rows[static_cast<std::size_t>(c)]);
    }
    out.text("], \"status\": \"");
    out.text(nameOf(status));
    out.text("\"");
}

// The whole record, braces and all, as a string.
inline std::string text(Status status, std::int64_t total, const problem::Assignment& rows, int M) {
    struct ToString {
        std::string s = "{";
        void text(std::string_view t) { s += t; }
        void number(std::int64_t n) { s += std::to_string(n); }
    } out;
    writeFields(out, status, total, rows, M);
    out.s += "}";
    return out.s;
}

}  // namespace resultjson
