// trace.hpp - the trace on standard error: the lines of the search as
// lib/trace_format.hpp gives them, and the echo of the table.
//
// The trace is written while it is on.  It is off from the start when
// nobody reads it (standard error is /dev/null, or --no-trace), and goes
// off for good when a write fails (standard error closed, full, or a pipe
// whose reader left): the search and its result never depend on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/problem.hpp"

bool traceIsOn();
void traceOff();

// A trace line: a fixed label and one integer, or a bare word.  Nothing
// when the trace is off.
void trace(std::string_view label, std::int64_t value);
void trace(std::string_view word);

// The echo of the table: rows 0..N, columns 0..M, each value followed by a
// TAB, then an empty line.
void echoTable(const problem::CostTable& tabla, int N, int M);

// Whether standard error is /dev/null: the same device and inode.
bool standardErrorIsDevNull();

// A reader of the trace that goes away must not cost the result: until the
// result is written, SIGPIPE is ignored and a write to a broken pipe fails
// like any other (the trace is dropped).  The result is written with the
// disposition the program was started with, so that a reader of the result
// that goes away ends it by SIGPIPE, as it does any filter.
void holdBrokenPipes();
void releaseBrokenPipes();
