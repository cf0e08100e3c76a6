// questions.hpp - the kinds of question that the page's exercise asks, as
// its list offers them, a tour's stop names them ("? [rows]") and a class's
// server reads an answer's key ("rows@14"): the one list, which the tour
// reader (fa/tour.cpp), the class's server (class/answers.cpp) and the page
// (PageFormat, written by fa/page.cpp) read.  A kind asks one or more of the
// exercise's questions, each named as an answer's key names it; how each is
// asked (at which lines, in what words, its choices and the right one) is
// the page's, in page/exercise.js.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace questions {

struct Kind {
    std::string_view id;     // as a stop names it, and the page's list
    std::string_view words;  // what the page's list says of it
    // The questions it asks, in the order a line asks them (the rest empty).
    std::array<std::string_view, 4> asks;
};

// In the page's order: the first is the exercise's own.
constexpr std::array<Kind, 5> kinds = {{
    {"all", "a bit of everything", {"rows", "left", "columns", "costs"}},
    {"rows", "what becomes of each row", {"rows", "left"}},
    {"columns", "which row takes each column", {"columns"}},
    {"costs", "the running cost after each step", {"costs"}},
    {"cuts", "whether the bound cuts a row", {"cuts"}},
}};

// The kind of that id, or nullptr.
constexpr const Kind* kindOf(std::string_view id) {
    for (const Kind& k : kinds)
        if (k.id == id) return &k;
    return nullptr;
}

// Whether the kind of that id asks the question named asked.
constexpr bool asks(std::string_view id, std::string_view asked) {
    const Kind* kind = kindOf(id);
    if (kind == nullptr || asked.empty()) return false;
    for (std::string_view name : kind->asks)
        if (name == asked) return true;
    return false;
}

// Whether asked names a question that some kind asks.
constexpr bool isQuestion(std::string_view asked) {
    for (const Kind& k : kinds)
        if (asks(k.id, asked)) return true;
    return false;
}

// The kinds' ids as a message lists them: "[all], [rows], ...".
inline std::string kindList() {
    std::string out;
    for (const Kind& k : kinds) out += (out.empty() ? "[" : ", [") + std::string(k.id) + "]";
    return out;
}

// The questions' names, each once in the order the kinds first ask them, as
// a message lists them: "rows, left, columns, costs or cuts".
inline std::string questionList() {
    std::array<std::string_view, kinds.size() * 4> names{};
    std::size_t count = 0;
    for (const Kind& k : kinds)
        for (std::string_view name : k.asks) {
            bool known = name.empty();
            for (std::size_t n = 0; n < count; ++n) known = known || names[n] == name;
            if (!known) names[count++] = name;
        }
    std::string out;
    for (std::size_t n = 0; n < count; ++n) out += (n == 0 ? "" : n + 1 == count ? " or " : ", ") + std::string(names[n]);
    return out;
}

}  // namespace questions
