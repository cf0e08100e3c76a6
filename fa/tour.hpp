// A tour of a search: the stops a teacher chose, each a line of the trace
// and a note of a few sentences, in the order a student is to walk them,
// and at a stop, if the teacher wishes, a question the student answers
// there.  A tour is written one stop a line: the trace line's number, then
// the note (plain text, no markup; \n where it breaks its line, \\ for a
// backslash), as in
//   14 Column 2 finds row 1 taken: Rossz_eset compares it with column 1's.
// A stop's question follows it on lines of its own: "? [rows]" asks the
// page's exercise of that kind at the stop's line (one of lib/questions.hpp's), and
// "? " with any other text is the teacher's own, each of its choices on a
// line after it, "+ " before the right one and "- " before the others:
//   31 The first complete assignment, total 7.
//   ? What is the bound from now on?
//   + 7
//   - 100000
// A line "# " and a title, before the first stop, gives the tour its title:
//   # The worked example, step by step
// Blank lines are passed over.  This is the one reader of tours: the
// companion puts the stops in the page it writes (--tour FILE), and the page
// reads the text of its address (#T=...) with this same code built for
// WebAssembly (fa/tour_wasm.cpp); page/tour.js writes it.
#pragma once

#include <optional>
#include <string>
#include <vector>

// A stop's question: the exercise's of a kind, or the teacher's own, with
// its choices and which of them is right.
struct TourQuestion {
    std::string kind;  // one of questions::kinds, or empty for the teacher's own
    std::string text;
    std::vector<std::string> choices;
    std::size_t right = 0;
};

struct Stop {
    long long line = 0;
    std::string note;
    std::optional<TourQuestion> question;
};

// The most a tour may hold: a lesson has a few dozen stops, and these keep
// what a tour costs to read and to put in a page within a few megabytes
// whatever it holds (a longer text, or another stop, is refused).
constexpr std::size_t tourMostBytes = 1 << 20;
constexpr std::size_t tourMostStops = 1000;

// Thrown for a tour that cannot be read: the message names the file's line,
// what was expected there and what was found.
struct TourRefusal {
    std::string message;
};

// The stops of a tour's text, from the file name (for messages; empty for
// none, as the page has it); its title, "" for none, into title where
// given.
std::vector<Stop> readTour(const std::string& text, const std::string& name, std::string* title = nullptr);

// Refuses the first stop that names a line the page does not hold, held
// lines: the whole trace, or only its first (whole false).
void checkTour(const std::vector<Stop>& stops, const std::string& name, long long held, bool whole);

// The stops as the page's data holds them (JSON: a list of {line, note,
// question}, question null or {kind} or {text, choices, right}, with
// nothing in it that could end the script element around it).  Without
// rights, each right is null: a class's page is not told them
// (class/page.hpp).
std::string tourJson(const std::vector<Stop>& stops, bool rights = true);

// A tour's title as the page's data holds it: a JSON string (null for
// none), with nothing in it that could end the script element around it.
std::string tourTitleJson(const std::string& title);
