// The class's views and exports (see views.hpp).
#include "views.hpp"

#include "json.hpp"

#include <ctime>
#include <map>
#include <vector>

namespace {

std::string boolean(bool b) { return b ? "true" : "false"; }

std::string optionalInteger(const Db::Row& row, int column) {
    return row.null(column) ? "null" : std::to_string(row.integer(column));
}

// The tour's questions as columns: each stop's own question, and the
// exercise's that anyone answered at a stop, in the order they were first
// answered.
struct Column {
    // Counted from 1. question is the text as the answers table stores it, by which csvExport
    // finds a student's answer.
    long long stop;
    std::string question, heading;
};

// Walks the lesson's stops in order and skips those without a question. A teacher's own question
// gets its column even when nobody answered it; an exercise's question gets one only once it has
// an answer.
std::vector<Column> columnsOf(Db& db, const Lesson& lesson) {
    std::map<long long, std::vector<Column>> asked;
    {
        // One row a question, and min(id) puts them in the order of their first answers. The
        // prompt is kept in heading for now and made into the whole heading below.
        Db::Row row = db.query(
            "SELECT stop, question, max(prompt) FROM answers WHERE kind = 'tour' GROUP BY question ORDER BY min(id)");
        while (row.next()) asked[row.integer(0)].push_back({row.integer(0), row.text(1), row.text(2)});
    }
    std::vector<Column> columns;
    for (std::size_t k = 0; k < lesson.stops.size(); ++k) {
        const Stop& stop = lesson.stops[k];
        const long long number = static_cast<long long>(k) + 1;
        if (!stop.question) continue;
        const std::string where = "stop " + std::to_string(number) + " (line " + std::to_string(stop.line) + ")";
        if (stop.question->kind.empty()) {
            // The text "stop 3: own" has to match what the answers table holds for the question,
            // or every student's field in this column stays empty.
            columns.push_back({number, "stop " + std::to_string(number) + ": own", where + ": " + stop.question->text});
            continue;
        }
        // A stop nobody answered gives an empty list here, and so no column.
        for (Column& c : asked[number]) {
            const std::string key = c.question.substr(c.question.find(": ") + 2);
            c.heading = where + " " + key + (c.heading.empty() ? "" : ": " + c.heading);
            columns.push_back(c);
        }
    }
    return columns;
}

}  // namespace

// Whole seconds go through gmtime_r, which fills the caller's own tm rather than a shared one, and
// the remainder gives the milliseconds: 1500 becomes 1970-01-01T00:00:01.500Z.
std::string isoTime(long long ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

// The ' goes in before the quoting, so that it ends up inside the quotes: =1,2 becomes "'=1,2". A
// leading tab or carriage return gets it too. Quotes inside are doubled, a"b giving "a""b"; text
// with no comma, quote or line end is not quoted.
std::string csvField(const std::string& text) {
    std::string field = text;
    if (!field.empty() && std::string("=+-@\t\r").find(field[0]) != std::string::npos) field = "'" + field;
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string out = "\"";
    for (char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Makes several queries and joins their results, so it should run inside one Store::read, where
// they all see the same commit. view.lesson must be set, as it is dereferenced at once.
std::string teacherView(Db& db, const ClassView& view) {
    const Lesson& lesson = *view.lesson;
    std::string stops;
    for (std::size_t k = 0; k < lesson.stops.size(); ++k) {
        const Stop& s = lesson.stops[k];
        std::string question = "null";
        // A question with a kind is sent as its kind alone; a teacher's own, whose kind is empty,
        // is sent with its text, choices and right choice. A stop without a question stays null.
        if (s.question && !s.question->kind.empty()) {
            question = "{\"kind\":" + jsonText(s.question->kind) + "}";
        } else if (s.question) {
            std::string choices;
            for (const std::string& c : s.question->choices) choices += (choices.empty() ? "" : ",") + jsonText(c);
            question = "{\"text\":" + jsonText(s.question->text) + ",\"choices\":[" + choices +
                       "],\"right\":" + std::to_string(s.question->right) + "}";
        }
        stops += std::string(k > 0 ? "," : "") + "{\"stop\":" + std::to_string(k + 1) + ",\"line\":" +
                 std::to_string(s.line) + ",\"note\":" + jsonText(s.note) + ",\"question\":" + question + "}";
    }
    // Each student's score of each kind: answered and right.
    std::map<long long, std::map<std::string, std::pair<long long, long long>>> scores;
    {
        // correct is 0 or 1, so its sum is the number right: answers 1, 0, 1 give 3 answered and 2
        // right.
        Db::Row row = db.query("SELECT student, kind, count(*), sum(correct) FROM answers GROUP BY student, kind");
        while (row.next()) scores[row.integer(0)][row.text(1)] = {row.integer(2), row.integer(3)};
    }
    std::string students;
    {
        Db::Row row = db.query("SELECT id, name, number, joined FROM students ORDER BY id");
        while (row.next()) {
            std::string counts;
            for (const char* kind : {"tour", "exercise", "perform"}) {
                // A missing entry is made here as 0 and 0, so each student has all three kinds in
                // the JSON, even with no answers.
                const auto& score = scores[row.integer(0)][kind];
                counts += std::string(",\"") + kind + "\":{\"answered\":" + std::to_string(score.first) +
                          ",\"right\":" + std::to_string(score.second) + "}";
            }
            students += std::string(students.empty() ? "" : ",") + "{\"id\":" + std::to_string(row.integer(0)) +
                        ",\"name\":" + jsonText(row.text(1)) + ",\"number\":" + jsonText(row.text(2)) +
                        ",\"joined\":" + jsonText(isoTime(row.integer(3))) + counts + "}";
        }
    }
    // The answers to each of the tour's questions, counted by the answer
    // given, with the students who answered; a stop's questions in the
    // order they were first answered, as the page asks them.
    std::string questions;
    {
        std::map<std::string, std::string> who;
        // group_concat joins the student ids with commas, which is already the inside of a JSON
        // array: "3,7" goes out as [3,7]. The index on tour answers keeps a student from appearing
        // twice.
        Db::Row named = db.query("SELECT question, group_concat(student) FROM answers WHERE kind = 'tour' GROUP BY question");
        while (named.next()) who[named.text(0)] = named.text(1);
        // One row for each answer given to a question. The window function puts the question's
        // earliest id on all its rows, which keeps them together, as the loop below needs. Say A's
        // groups begin at ids 4 and 9 and B's at 6: by first they come A, A, B, while by min(id)
        // alone they would come A, B, A and A would be written twice.
        Db::Row row = db.query(
            "SELECT question, stop, key, given, max(words), max(correct), count(*), max(prompt), "
            "min(min(id)) OVER (PARTITION BY question) AS first FROM answers "
            "WHERE kind = 'tour' GROUP BY question, given ORDER BY stop, first, min(id)");
        std::string current, bars;
        // Writes the question gathered so far, adding the part that closes the object header
        // leaves open. An empty current means that no question has begun.
        const auto flush = [&](const std::string& header) {
            if (current.empty()) return;
            questions += std::string(questions.empty() ? "" : ",") + header + ",\"answers\":[" + bars +
                         "],\"answered\":[" + who[current] + "]}";
        };
        std::string header;
        while (row.next()) {
            if (row.text(0) != current) {
                // Flushed before current changes, since flush looks up the students by it.
                flush(header);
                current = row.text(0);
                bars.clear();
                header = "{\"question\":" + jsonText(current) + ",\"stop\":" + std::to_string(row.integer(1)) +
                         ",\"key\":" + jsonText(row.text(2)) + ",\"prompt\":" + jsonText(row.text(7));
            }
            bars += std::string(bars.empty() ? "" : ",") + "{\"given\":" + jsonText(row.text(3)) + ",\"words\":" +
                    jsonText(row.text(4)) + ",\"correct\":" + boolean(row.integer(5) != 0) + ",\"count\":" +
                    std::to_string(row.integer(6)) + "}";
        }
        // The last question has no later row to flush it. With no tour answers this writes
        // nothing, and the list stays empty.
        flush(header);
    }
    return "{\"commits\":" + std::to_string(view.commits) + ",\"code\":" + jsonText(view.code) + ",\"title\":" +
           jsonText(view.title) + ",\"lines\":" + std::to_string(lesson.lines) + ",\"held\":" +
           (view.held ? std::to_string(*view.held) : std::string("null")) + ",\"diskFull\":" + boolean(view.diskFull) +
           ",\"stops\":[" + stops + "],\"students\":[" + students + "],\"questions\":[" + questions + "]}";
}

// Only a teacher's own question gets a number for right; for the other answers it is null.
std::string studentAnswers(Db& db, long long student, const Lesson& lesson) {
    std::string answers;
    Db::Row row = db.query(
        "SELECT made_id, kind, stop, key, began, given, words, correct, line, problem FROM answers "
        "WHERE student = ? ORDER BY id",
        student);
    while (row.next()) {
        // A teacher's own question answered: its right choice is the student's to see now.
        std::string right = "null";
        if (row.text(1) == "tour" && row.text(3) == "own" && !row.null(2)) {
            const long long stop = row.integer(2);
            // The stop comes from the file and may not fit the lesson given, so it is checked
            // before it is used as an index: with 5 stops, stop 5 reads stops[4], and stop 6
            // leaves right null.
            if (stop >= 1 && stop <= static_cast<long long>(lesson.stops.size()) &&
                lesson.stops[static_cast<std::size_t>(stop - 1)].question)
                right = std::to_string(lesson.stops[static_cast<std::size_t>(stop - 1)].question->right);
        }
        answers += std::string(answers.empty() ? "" : ",") + "{\"id\":" + jsonText(row.text(0)) + ",\"kind\":" +
                   jsonText(row.text(1)) + ",\"stop\":" + optionalInteger(row, 2) + ",\"key\":" + jsonText(row.text(3)) +
                   ",\"began\":" + optionalInteger(row, 4) + ",\"given\":" + jsonText(row.text(5)) + ",\"words\":" +
                   jsonText(row.text(6)) + ",\"correct\":" + boolean(row.integer(7) != 0) + ",\"right\":" + right +
                   ",\"line\":" + std::to_string(row.integer(8)) + ",\"problem\":" +
                   (row.null(9) ? std::string("null") : jsonText(row.text(9))) + "}";
    }
    return "[" + answers + "]";
}

// The columns are settled first, and the header and every student's row follow them, so each line
// has 3 fields, 2 a column and 6 at the end: 13 fields for 2 columns.
std::string csvExport(Db& db, const Lesson& lesson) {
    const std::vector<Column> columns = columnsOf(db, lesson);
    std::string csv = "\xEF\xBB\xBF" "name,number,joined";
    for (const Column& c : columns) csv += "," + csvField(c.heading) + "," + csvField(c.heading + " (right)");
    csv += ",score,out of,exercise answers,exercise right,perform decisions,perform right\r\n";
    // Each student's answer to each question of the tour.
    std::map<std::pair<long long, std::string>, std::pair<std::string, bool>> given;
    {
        // A student has at most one tour answer to a question, so no entry overwrites another.
        Db::Row row = db.query("SELECT student, question, words, correct FROM answers WHERE kind = 'tour'");
        while (row.next()) given[{row.integer(0), row.text(1)}] = {row.text(2), row.integer(3) != 0};
    }
    std::map<std::pair<long long, std::string>, std::pair<long long, long long>> counts;
    {
        Db::Row row = db.query("SELECT student, kind, count(*), sum(correct) FROM answers WHERE kind <> 'tour' GROUP BY student, kind");
        while (row.next()) counts[{row.integer(0), row.text(1)}] = {row.integer(2), row.integer(3)};
    }
    Db::Row row = db.query("SELECT id, name, number, joined FROM students ORDER BY id");
    while (row.next()) {
        const long long id = row.integer(0);
        csv += csvField(row.text(1)) + "," + csvField(row.text(2)) + "," + isoTime(row.integer(3));
        long long score = 0;
        for (const Column& c : columns) {
            const auto found = given.find({id, c.question});
            if (found == given.end()) {
                // Two empty fields, for the answer and whether it was right, keep the later
                // columns in line under their headings.
                csv += ",,";
                continue;
            }
            // Only questions that have a column count towards the score, and "out of" is the
            // number of columns, unanswered ones included: 5 columns with 3 answered and 2 right
            // give 2 out of 5.
            score += found->second.second ? 1 : 0;
            csv += "," + csvField(found->second.first) + "," + (found->second.second ? "yes" : "no");
        }
        // A student without such answers gets 0 and 0. The second lookup may insert an entry, but
        // a std::map leaves the first reference valid.
        const auto& exercise = counts[{id, "exercise"}];
        const auto& perform = counts[{id, "perform"}];
        csv += "," + std::to_string(score) + "," + std::to_string(columns.size()) + "," +
               std::to_string(exercise.first) + "," + std::to_string(exercise.second) + "," +
               std::to_string(perform.first) + "," + std::to_string(perform.second) + "\r\n";
    }
    return csv;
}

// Joins, answers and holds become one list sorted by time. Where times are equal, part puts a join
// before an answer and an answer before a hold, and the id settles the rest. correct passes
// through json() so that it is written as true or false and not as a string. json_object escapes
// line breaks inside a text, so each object keeps to one line.
std::string logExport(Db& db) {
    // SQLite writes each line (json_object), in the order things came.
    static const char* const sql = R"(
SELECT line FROM (
  SELECT joined AS at, 0 AS part, id AS n,
         json_object('event', 'join', 'at', strftime('%Y-%m-%dT%H:%M:%fZ', joined / 1000.0, 'unixepoch'),
                     'student', id, 'name', name, 'number', number) AS line
    FROM students
  UNION ALL
  SELECT a.received, 1, a.id,
         json_object('event', 'answer', 'at', strftime('%Y-%m-%dT%H:%M:%fZ', a.received / 1000.0, 'unixepoch'),
                     'student', a.student, 'name', s.name, 'number', s.number, 'id', a.made_id, 'kind', a.kind,
                     'question', a.question, 'stop', a.stop, 'key', a.key, 'began', a.began, 'given', a.given,
                     'words', a.words, 'correct', json(CASE a.correct WHEN 1 THEN 'true' ELSE 'false' END),
                     'line', a.line, 'made', strftime('%Y-%m-%dT%H:%M:%fZ', a.made / 1000.0, 'unixepoch'),
                     'problem', a.problem, 'prompt', a.prompt)
    FROM answers a JOIN students s ON s.id = a.student
  UNION ALL
  SELECT at, 2, id,
         json_object('event', CASE WHEN stop IS NULL THEN 'release' ELSE 'hold' END,
                     'at', strftime('%Y-%m-%dT%H:%M:%fZ', at / 1000.0, 'unixepoch'), 'stop', stop)
    FROM holds
) ORDER BY at, part, n)";
    std::string lines;
    // sql is static, so its address is the same on each call and the connection finds the
    // statement it has already prepared.
    Db::Row row = db.query(sql);
    while (row.next()) lines += row.text(0) + "\n";
    return lines;
}
