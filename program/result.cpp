// The result on standard output (result.hpp).
#include "result.hpp"

#include <cerrno>
#include <string_view>

#include <unistd.h>

#include "lib/cheapest.hpp"

namespace {

bool written(const Line& first, const Line& rows) {
    if (writeLine(STDOUT_FILENO, first) && writeLine(STDOUT_FILENO, rows)) return true;
    complainOfErrno("cannot write the result to standard output: ", errno);
    return false;
}

}  // namespace

bool writeResult(const SearchState& s, std::int64_t ceiling, bool json) {
    Line first;
    Line rows;
    const bool found = s.minKoltseg < ceiling;
    if (json) {
        add(first, "{\"total\": ");
        if (found) add(first, s.minKoltseg);
        else add(first, "null");
        add(first, ", \"rows\": [");
        for (int c = 1; found && c <= s.M; ++c) {
            if (c > 1) add(first, ", ");
            add(first, s.Y[c]);
        }
        add(first, "], \"status\": \"");
        add(first, found ? "found" : cheapest::exists(s.tabla, s.N, s.M) ? "ceiling" : "none");
        add(first, "\"}\n");
    } else if (found) {
        add(first, s.minKoltseg);
        add(first, "\n");
        for (int c = 1; c <= s.M; ++c) {
            add(rows, s.Y[c]);
            add(rows, " ");
        }
        add(rows, "\n");
    } else {
        add(first, "-1\n");
    }
    return written(first, rows);
}

bool writeEndOfResult() {
    Line end;
    add(end, "\n");
    return written(end, Line{});
}

bool writeRefusedJson(const Line& message) {
    Line line;
    add(line, "{\"status\": \"refused\", \"message\": \"");
    // A message shows what it found escaped, but for the quotes around it
    // and the backslashes of its escapes.
    for (std::size_t i = 0; i < message.size; ++i) {
        const char c = message.text[i];
        if (c == '"' || c == '\\') add(line, "\\");
        add(line, std::string_view(&c, 1));
    }
    add(line, "\"}\n");
    return written(line, Line{});
}
