// Many problems in one stream (batch.hpp).
#include "batch.hpp"

#include "input.hpp"
#include "lib/problem.hpp"
#include "lines.hpp"
#include "result.hpp"
#include "trace.hpp"

int runBatch(const Options& options) {
    traceOff();
    sayWhenReadFromTheTerminal(true);
    Input in;
    in.keepInStep = true;
    startInput(in);
    bool refused = false;
    for (std::int64_t problem = 1; !atEndOfProblems(in); ++problem) {
        SearchState s;
        s.minKoltseg = problem::Ceiling;
        bool written = false;
        if (readProblem(in, s.tabla, s.N, s.M)) {
            solve(s, options.cheapest);
            written = writeResult(s, problem::Ceiling, options.json) && (options.json || writeEndOfResult());
        } else {
            refused = true;
            Line message;
            add(message, "problem ");
            add(message, problem);
            add(message, ": ");
            add(message, std::string_view(in.refusal.text.data(), in.refusal.size));
            complain(message);
            written = options.json ? writeRefusedJson(in.refusal) : writeEndOfResult();
            if (written && in.lost) {
                if (!atEndOfProblems(in)) {
                    Line rest;
                    add(rest, "the input after problem ");
                    add(rest, problem);
                    add(rest, " is not read: where the next problem begins is not known");
                    complain(rest);
                }
                break;
            }
        }
        if (!written) return 1;
    }
    return refused ? 1 : 0;
}
