// input.hpp - the problem from standard input, or from the file named on the
// command line: N and M, then for each row 1..N its pair count and that many
// (column, cost) pairs, as plain integers.  What cannot be read is refused
// with one line that says what was expected, where, and what was found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/problem.hpp"
#include "lines.hpp"

// The input as it is read, a buffer at a time; a batch reads its problems
// one after another from the same one.
struct Input {
    int fd = 0;  // standard input, or a batch's file
    std::string_view source = "standard input";  // what fd reads, as a read error names it
    std::array<char, 65536> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
    bool atEnd = false;
    int readError = 0;   // errno of a failed read, 0 if none
    long line = 1;       // line of the next unread character
    // In a batch: the line where the problem being read begins, so that a
    // refusal gives its line within the problem too; 0 outside a batch.
    long problemLine = 0;
    char last = '\n';    // the last character taken, for "which line ended"
    // The number read last and what it was, for a message about text that
    // stands right after it, with no whitespace between: that text ended it.
    std::string_view lastNoun;
    std::int64_t lastValue = 0;
    // In a batch: a problem with a number out of its range is read to its
    // end all the same, so that the next problem is read from where it
    // begins.  Text, or the end of the input, loses the place for good.
    bool keepInStep = false;
    bool refused = false;  // the problem being read is refused: why is in refusal
    bool lost = false;     // where the problem ends is not known
    Line refusal;
    long refusalLine = 0;  // the line the refusal names
};

// Skips a UTF-8 byte order mark at the very start of the input, which some
// editors write.
void startInput(Input& in);

// Reads the problem into tabla (the pair counts into column 0), N and M.
// Returns false when the input is refused, after saying why on standard
// error (and, with json, in a record on standard output).
bool readProblem(problem::CostTable& tabla, int& N, int& M, bool json);

// The same from in, where a batch goes on; a refusal is left in in.refusal
// for the caller to say.
bool readProblem(Input& in, problem::CostTable& tabla, int& N, int& M);

// Whether in holds nothing but whitespace up to its end: the batch is over.
bool atEndOfProblems(Input& in);

// Opens file to read: its descriptor, or -1 with errno set (EISDIR for a
// folder, which can be opened but not read as a problem).
int openToRead(const char* file);

// Makes the file the problem is read from (nullptr or "-": standard input)
// the program's standard input.  A file that cannot be opened or is not one
// that can be read is said with its name and the reason, and false
// returned.
bool openProblem(const char* file);

// When a person would type the problem (standard input and standard error
// both a terminal), says so on standard error and how to end it.
void sayWhenReadFromTheTerminal(bool batch);
