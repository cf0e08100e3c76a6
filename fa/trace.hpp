// Reading a trace of hozzarendeles one line at a time, into a fixed buffer:
// memory stays the same however long the trace.
#pragma once

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>

struct Reader {
    std::FILE* file = stdin;       // what is read
    long number = 0;               // of the line last read
    std::array<char, 512> text{};  // its first characters
    std::size_t size = 0;
    bool tooLong = false;          // it had more than text holds
    bool pending = false;          // the line was peeked at, not yet taken
    bool atEnd = false;            // no whole line is left
    long crlf = 0;                 // lines that ended in CR LF; the CR is dropped
    int readError = 0;             // errno of a failed read, 0 if none (or if interrupted)
    // No line after this one is read (0: no limit): a page that holds no
    // more stops reading, so that the run writing an endless trace ends too.
    long lastLine = 0;
    bool stopped = false;          // reading stopped at lastLine
};

// Set by the SIGINT handler, which also closes standard input: reading stops
// there, and what was read is shown as a cut trace.
extern volatile std::sig_atomic_t interrupted;

// Thrown when no whole line is left where the trace needs one: the trace was
// cut.
struct TraceEnds {};

// Looks at the next whole line without taking it; false at the end of the
// input, or when all that is left is part of a line.
bool peekLine(Reader& in);
// Takes the next whole line; throws TraceEnds when there is none.
void take(Reader& in);

std::string_view lineText(const Reader& in);
// The line as it stands, quoted, with anything unprintable escaped and a long
// line shortened.
std::string quotedLine(const Reader& in);

// A decimal integer as the program writes it: optional minus, no leading
// zeros, at most 18 digits.
bool parseInt(std::string_view s, std::int64_t& value);
// Whether the current line is label followed by such an integer; gives it.
bool isLabelled(const Reader& in, std::string_view label, std::int64_t& value);
