// result.hpp - the result on standard output: the lowest total and the row
// of each column, or -1 when no total is below the ceiling; with --json, one
// line of JSON that also tells why there is none.
#pragma once

#include <cstdint>

#include "lines.hpp"
#include "state.hpp"

// Writes the result of the search of s: minKoltseg and Y[1..M] when
// minKoltseg is below the ceiling, -1 otherwise; as JSON,
//   {"total": 7, "rows": [2, 1], "status": "found"}
// or, for -1, "total": null, "rows": [] and the status "none" where no
// assignment exists at all, "ceiling" where none is below the ceiling.
// Returns false when it cannot be written, after saying so on standard error.
bool writeResult(const SearchState& s, std::int64_t ceiling, bool json);

// In a batch: the line that ends each result (an empty one), and the JSON
// line of a refused problem, {"status": "refused", "message": "..."}.
bool writeEndOfResult();
bool writeRefusedJson(const Line& message);
