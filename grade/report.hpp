// What the grader writes for people: the table of verdicts as text (on the
// terminal and in grades.txt), as CSV (grades.csv, a row a program) and as
// a page (grades.html, each verdict a link to what its run wrote).
//
// Whatever in them a student controls (what their program wrote, the names
// of their files, the companion's report on their trace) passes through
// readable() first, the one function that makes a text safe to show: then
// through the quoting of the format it goes into, CSV's or HTML's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// text as it can be shown to a person anywhere: a terminal, a spreadsheet,
// a page.  UTF-8 is kept, but for what could change how the rest is shown:
// control characters (TAB as \t, LF as \n, CR as \r, the others and DEL as
// \xNN: no terminal escape, no NUL, no line break), the C1 controls and
// the marks that reorder or hide text (\u202e, \u200b...), and every byte
// that is not UTF-8 (\xNN).  At most most characters are shown, then "...".
std::string readable(std::string_view text, std::size_t most = std::string_view::npos);

// A field of CSV: readable, in double quotes (each one in it doubled), and
// never a formula: one that would start with = + - or @ starts with ' .
std::string csvField(std::string_view text);
// Text of HTML, in an element or an attribute's double quotes: readable,
// with & < > " ' as references.
std::string htmlText(std::string_view text);
// A relative path as an address in a page: every byte but letters, digits
// and - . _ ~ / in %XX.
std::string addressOf(std::string_view path);

struct Cell {
    std::string verdict;  // same, differs, wrong result, crashed, timed out, too long, not graded
    std::string detail;   // why (empty for same)
    // The run's outputs, relative to the folder of the report (empty:
    // there was no run).
    std::string out, err;
};

struct Report {
    std::vector<std::string> programs;  // their names in the table
    std::vector<std::string> problems;  // their names in the table
    std::vector<std::string> problemPaths;
    std::vector<std::vector<Cell>> cells;  // [program][problem]
    std::string limits;       // "5 s of CPU (20 s in all), ..."
    std::string containment;  // what holds the runs
    std::string memory;       // how memory is held
};

std::string textReport(const Report& report);
std::string csvReport(const Report& report);
std::string htmlReport(const Report& report);
