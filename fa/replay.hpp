// The replay: the search of hozzarendeles, main.cpp's own (lib/search.hpp),
// run again alongside its trace, with each line it would write taken from
// the trace and checked.  The table echo gives the costs, so every line has
// exactly one form it may take where it stands (two where M is 0 and column
// 1 is not echoed).  Every line that fits is told to the sink as an event;
// nothing is written here.
#pragma once

#include <string>

#include "events.hpp"
#include "trace.hpp"

// Thrown for a text that is not a trace of hozzarendeles: the message names
// the line and says what was expected there and what was found.
struct Refusal {
    std::string message;
};

// Replays the trace that in reads, telling sink each line.  Returns after
// sink.end (the whole trace) or sink.cut (a trace that stops early); throws
// Refusal at the first line that does not fit.
void replay(Reader& in, Sink& sink);
