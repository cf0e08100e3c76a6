// What the class's file is read into: the teacher's view of the class (who
// has joined, the answers at each stop, the scores), a student's own
// answers, and the two exports, a CSV for a gradebook and the whole log as
// JSON lines.
#pragma once

#include "answers.hpp"
#include "store.hpp"

#include <optional>
#include <string>

struct ClassView {
    std::string code, title;
    const Lesson* lesson = nullptr;
    std::optional<int> held;
    bool diskFull = false;
    long long commits = 0;
};

// The teacher's view, as JSON (page/class/board.js reads it).
std::string teacherView(Db& db, const ClassView& view);

// A student's own answers, as JSON: a list of what each answer said.
std::string studentAnswers(Db& db, long long student, const Lesson& lesson);

// One row a student: name, number, each of the tour's questions' answer
// and whether it was right, the score; UTF-8 with a byte order mark, CRLF
// line ends, every text that a spreadsheet would take for a formula (= + -
// @ first) kept as text by a ' before it.
std::string csvExport(Db& db, const Lesson& lesson);

// Every join, answer, hold and release, in the order they came, one JSON
// object a line.
std::string logExport(Db& db);

// A CSV field as csvExport writes it.
std::string csvField(const std::string& text);

// Milliseconds since 1970 as a UTC time, 2026-11-05T10:15:02.123Z.
std::string isoTime(long long ms);
