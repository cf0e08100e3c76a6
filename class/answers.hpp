// An answer a student's page sends, read and checked before anything is
// written: what it answers (a tour's question, the exercise's, a decision of
// "you be the search"), the answer given, whether it was right, its line
// and when it was made.  The right answer of a teacher's own question is
// the server's: the page is not given it before the student answers, and
// whatever the page says of it is set aside.
//
// On the wire, a JSON object:
//   id       32 hex digits the page chose for this answer: sent again, it is
//            the same answer, counted once
//   kind     "tour", "exercise" or "perform"
//   stop     a tour's question: its stop, from 1
//   key      what the page calls the question: "own" (the teacher's own
//            question of the stop), "rows@14" (the exercise's of a kind at a
//            line), "step 3" or "end" (a decision of "you be the search", or
//            its grade at the end)
//   given    the answer: a choice's id, a number, a decision; the index of
//            the choice for a teacher's own question
//   words    the answer in words, as the page showed it
//   correct  whether the page graded it right (not for a teacher's own)
//   line     the trace line of the question
//   made     when the page made it, in milliseconds since 1970
//   problem  null for the class's problem, or the text of another one
//            (the exercise's or "you be the search"'s fresh problem)
//   began    "you be the search": when the try began, in milliseconds
//   prompt   the question as the page asked it
#pragma once

#include "fa/tour.hpp"

#include <optional>
#include <string>
#include <vector>

// What answers are checked against: the tour's stops and the lines of the
// class's trace that the page holds.
struct Lesson {
    std::vector<Stop> stops;
    long long lines = 0;
};

struct Answer {
    std::string madeId, kind, question, key;
    std::optional<long long> stop, began;
    std::string given, words;
    bool correct = false;
    long long line = 0, made = 0;
    std::optional<std::string> problem;
    std::string prompt;
    // A teacher's own question: the index of its right choice, which the
    // server graded it by.
    std::optional<long long> right;
};

// A request refused: its HTTP status and its reason, one line.
struct Refusal {
    int status;
    std::string reason;
};

// Reads the answer of json (an object's JSON) into answer; a refusal where
// it is not one, or answers no question of lesson.
std::optional<Refusal> readAnswer(const std::string& json, const Lesson& lesson, Answer& answer);

// A name or a student number as a class keeps it: its blanks at the ends
// dropped; a refusal where it is longer than most characters, empty when
// it must not be, or holds anything but text (a control character, or
// bytes that are not UTF-8).
std::optional<Refusal> readName(const std::string& raw, const std::string& what, std::size_t most, bool needed,
                                std::string& name);
