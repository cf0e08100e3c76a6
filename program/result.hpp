// result.hpp - the result on standard output: the lowest total and the row
// of each column, or -1 when no total is below the ceiling; with --json, one
// line of JSON that also tells why there is none (lib/result_json.hpp), and
// the JSON records of a batch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lines.hpp"
#include "state.hpp"

// Writes the result of the search of s: minKoltseg and Y[1..M] when
// minKoltseg is below the ceiling, -1 otherwise; as JSON,
//   {"total": 7, "rows": [2, 1], "status": "found"}
// or, for -1, "total": null, "rows": [] and the status "none" where no
// assignment exists at all, "ceiling" where none is below the ceiling.
// Returns false when it cannot be written, after saying so on standard error.
bool writeResult(const SearchState& s, std::int64_t ceiling, bool json);

// The JSON line of a problem refused, {"status": "refused", "line": 2,
// "message": "..."}, its message the refusal's, as standard error has it
// after "hozzarendeles: ".
bool writeRefusedJson(const Line& message, long line);

// In a batch: the line that ends each result (an empty one).
bool writeEndOfResult();

// A batch's JSON records are built in a string, fields of its own first:
// the result's fields after them, a text as a JSON string, and the record
// written with its line end.
void addResultFields(std::string& record, const SearchState& s);
void addJsonString(std::string& record, std::string_view text);
bool writeRecord(std::string& record);
