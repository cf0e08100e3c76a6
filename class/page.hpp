// The class's two pages.  The students' is the companion's page of the
// problem's search with the tour (hozzarendeles-fa --html --tour, fed the
// trace of hozzarendeles, both run from beside this program), with the
// class's parts added: its data, its style and its script (page/class/),
// and the right answers of the teacher's own questions taken out.  The
// teacher's is page/class/teacher.html.  Both are served with a strict
// Content-Security-Policy, in the header and in the page: nothing but the
// page's own inline scripts and style, named by their SHA-256, the
// WebAssembly the page compiles, the Worker it makes from a blob, and
// requests to the server the page came from.
#pragma once

#include "fa/tour.hpp"

#include <string>
#include <vector>

struct ServedPage {
    std::string html;
    std::string policy;  // for the Content-Security-Policy header
};

// Thrown where the page cannot be made: the message says why (the
// program's or the companion's own message, where one of them refused).
struct PageFailure {
    std::string message;
};

// The companion's page of the problem's search, with the tour of tourPath
// (none where empty).
std::string companionPage(const std::string& problemPath, const std::string& tourPath);

// The number of trace lines a companion's page holds.
long long pageLines(const std::string& page);

// The students' page made of the companion's page, the stops of its tour
// and the class's data (JSON).
ServedPage studentPage(std::string page, const std::vector<Stop>& stops, const std::string& classData);

// The teacher's page, with the class's data.
ServedPage teacherPage(const std::string& classData);

// The policy of a page: each of its inline scripts and styles by its
// hash.  forMeta leaves out what a policy in the page cannot say.
std::string policyOf(const std::string& html, bool forMeta);
