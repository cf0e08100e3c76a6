// A tour of a search: the stops a teacher chose, each a line of the trace
// and a note of a few sentences, in the order a student is to walk them.  A
// tour is written one stop a line: the trace line's number, then the note
// (plain text, no markup), as in
//   14 Column 2 finds row 1 taken: Rossz_eset compares it with column 1's.
// Blank lines are passed over.  The page takes the same text in its address
// (#T=...) and writes it for a link (page/tour.js); the companion puts it in
// the page it writes (--tour FILE).
#pragma once

#include <string>
#include <vector>

struct Stop {
    long long line = 0;
    std::string note;
};

// Thrown for a tour that cannot be read: the message names the file's line,
// what was expected there and what was found.
struct TourRefusal {
    std::string message;
};

// The stops of a tour's text, from the file name (for messages).
std::vector<Stop> readTour(const std::string& text, const std::string& name);

// Refuses the first stop that names a line the page does not hold, held
// lines: the whole trace, or only its first (whole false).
void checkTour(const std::vector<Stop>& stops, const std::string& name, long long held, bool whole);

// The stops as the page's data holds them (JSON: a list of {line, note},
// with nothing in it that could end the script element around it).
std::string tourJson(const std::vector<Stop>& stops);
