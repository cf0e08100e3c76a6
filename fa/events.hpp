// What the replay of a trace tells the parts of hozzarendeles-fa that show
// it: one event for each line of the trace, in the search's own terms, and
// how the trace ends.  The profile, the DOT graph and the page are each a
// Sink that listens to these events; none of them reads the trace itself.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/problem.hpp"
#include "lib/trace_format.hpp"

using problem::Ceiling;  // no total at or above it is a result

// The costs as the table echo shows them, [row][column] (0: not allowed):
// read as 64-bit, so that a cost past the program's 32 bits is refused
// rather than wrapped.
using EchoedRow = std::array<std::int64_t, problem::Columns + 1>;
using EchoedCosts = std::array<EchoedRow, problem::Rows + 1>;
using ColumnRows = std::array<int, problem::Columns + 2>;  // [c]: the row that column c holds, 0 for none

// The problem as the table echo gives it.
struct Problem {
    int n = 0;  // rows (0 when the echo shows none: N was 0 or below)
    int m = 0;  // columns
    EchoedCosts cost{};
};

// What becomes of a row considered for a column (a " j:" line).
enum class Fate {
    NoCost,             // the row has no cost for the column
    OverBound,          // its cost would take the running total past the best total
    Taken,              // an earlier column holds it
    NoCostOrOverBound,  // one of the two (with M = 0 column 1 is not echoed)
    Takes,              // it takes the column: the search steps forward
    NoneLeft            // j is N+1: no row is left, the search steps back
};

// Each fate as the outputs name it, as the page's data writes it (a letter),
// and whether it turns the row down: the one place where they are written,
// for the profile, the graph and the page alike.
struct FateInfo {
    Fate fate;
    std::string_view id;  // as the page's script calls it
    char letter;
    std::string_view name;
    bool rejects;
};
constexpr std::array<FateInfo, 6> fates = {{
    {Fate::NoCost, "noCost", 'n', "no cost", true},
    {Fate::OverBound, "overBound", 'o', "over the bound", true},
    {Fate::Taken, "taken", 't', "taken", true},
    {Fate::NoCostOrOverBound, "noCostOrOverBound", 'u', "no cost or over the bound", true},
    {Fate::Takes, "takes", 'a', "takes the column", false},
    {Fate::NoneLeft, "noneLeft", 'x', "no row left", false},
}};

inline const FateInfo& infoOf(Fate fate) { return fates[static_cast<std::size_t>(fate)]; }
static_assert(fates[static_cast<std::size_t>(Fate::NoneLeft)].fate == Fate::NoneLeft, "fates in the enum's order");

// The reasons a row is turned down, in the order the outputs list them.
constexpr std::array<Fate, 4> rejections = {Fate::NoCost, Fate::OverBound, Fate::Taken, Fate::NoCostOrOverBound};

// Where fate stands in rejections; -1 for a row that is not turned down.
inline int rejectionIndex(Fate fate) {
    return infoOf(fate).rejects ? static_cast<int>(fate) : -1;
}
static_assert(static_cast<int>(Fate::NoCostOrOverBound) == 3, "the rejections come first, in their order");

// What becomes of the row, in words.
inline std::string_view fateName(Fate fate) { return infoOf(fate).name; }

// The letter of each other kind of trace line in the page's data (the
// fates are the letters of a " j:" line).
struct StepLetter {
    std::string_view kind;
    char letter;
};
constexpr std::array<StepLetter, 10> stepLetters = {{
    {"banner", 'F'}, {"echoRow", 'E'}, {"echoEnd", 'e'}, {"column", 'i'}, {"running", 'c'},
    {"check", 'k'}, {"which", 'm'}, {"back", 'v'}, {"complete", 'I'}, {"improves", 'B'},
}};

// The letter of a kind of line.
constexpr char letterOf(std::string_view kind) {
    for (const StepLetter& s : stepLetters)
        if (s.kind == kind) return s.letter;
    return '?';
}

class Sink {
public:
    virtual ~Sink() = default;
    virtual void banner() {}                                    // "Feloz"
    virtual void echoRow(int /*row*/, const EchoedRow& /*values*/, int /*width*/) {}
    virtual void echoEnd(const Problem& /*problem*/) {}       // the empty line
    virtual void column(int /*i*/) {}                         // "i:"
    virtual void runningCost(std::int64_t /*total*/) {}       // "koltsegLehetoseg:"
    virtual void candidate(int /*i*/, int /*j*/, Fate /*fate*/) {}  // " j:"
    // "  k:": the row is compared with the row that column k holds (k = i:
    // no column before i holds it, it is free).
    virtual void check(int /*k*/) {}
    virtual void forward(int /*i*/, int /*j*/) {}             // "melyik: "
    virtual void back(int /*i*/) {}                           // "vissza"
    // "ITT": a complete assignment; improves when it becomes the best.
    virtual void complete(std::int64_t /*total*/, bool /*improves*/, const ColumnRows& /*rows*/) {}
    virtual void end(long /*line*/) {}  // the search ended at this line, the last
    // The trace stops after this line, the last whole one, before the
    // search ended; inEcho when it stops inside the table echo.
    virtual void cut(long /*line*/, bool /*inEcho*/) {}
};
