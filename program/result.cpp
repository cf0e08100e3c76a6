// The result on standard output (result.hpp).
#include "result.hpp"

#include <cerrno>

#include <unistd.h>

#include "lines.hpp"

bool writeResult(std::int64_t total, std::int64_t ceiling, int M, const problem::Assignment& Y) {
    Line first;
    Line rows;
    if (total < ceiling) {
        add(first, total);
        for (int c = 1; c <= M; ++c) {
            add(rows, Y[c]);
            add(rows, " ");
        }
        add(rows, "\n");
    } else {
        add(first, -1);
    }
    add(first, "\n");
    if (writeLine(STDOUT_FILENO, first) && writeLine(STDOUT_FILENO, rows)) return true;
    complainOfErrno("cannot write the result to standard output: ", errno);
    return false;
}
