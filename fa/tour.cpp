// A tour of a search (see tour.hpp).
#include "tour.hpp"

#include <algorithm>
#include <cstdio>

#include "lib/json_text.hpp"
#include "lib/questions.hpp"
#include "lib/utf8.hpp"

namespace {

// The byte at in text, as a message shows it.
std::string byteAt(const std::string& text, std::size_t at) {
    // The cast to unsigned char keeps a byte of 0x80 or more from being widened as a negative
    // number: 0xff prints as "0xff", not "0xffffffff".
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(text[at]));
    return hex;
}

// Where line is not UTF-8: the place of its first bad byte, or npos.
std::size_t notUtf8(const std::string& line) {
    // The code point itself is not used. The walk needs only the length that utf8::next returns,
    // which is the step to the next character, with 0 marking a bad one.
    char32_t code = 0;
    for (std::size_t at = 0, length = 0; at < line.size(); at += length)
        if ((length = utf8::next(line, at, code)) == 0) return at;
    return std::string::npos;
}

// A CR counts as blank, so a tour saved with CR LF line ends reads like one with LF alone.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A line as a message shows it: quoted, anything unprintable escaped, and
// shortened when long.
std::string quotedLine(const std::string& line) {
    // The cut falls after at most 60 bytes, then moves back to a character's first byte: a
    // two-byte character at bytes 59 and 60 gives a cut at 59 and is left out whole.
    std::size_t cut = std::min<std::size_t>(line.size(), 60);
    while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80) --cut;  // not inside a character
    std::string out = "\"";
    // A tab becomes \x09. tourRead escapes only quotes and backslashes when it puts a message into
    // JSON, so a raw control byte let through here would make that JSON invalid.
    for (std::size_t at = 0; at < cut; ++at)
        out += static_cast<unsigned char>(line[at]) < 0x20 ? "\\x" + byteAt(line, at).substr(2) : std::string(1, line[at]);
    return out + (cut < line.size() ? "...\"" : "\"");
}

// The text of line from at: its blanks at the ends dropped, each run of
// them within it one space, as the page keeps a question or a choice.
std::string squeezed(const std::string& line, std::size_t at) {
    // From at 1, "?  Why \t now " gives "Why now": a blank is written only after a character that
    // is not one.
    std::string out;
    for (; at < line.size(); ++at) {
        if (!blank(line[at])) out += line[at];
        else if (!out.empty() && out.back() != ' ') out += ' ';
    }
    // Runs are already one space, so at most one is left at the end and a single pop is enough.
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A stop's note from what follows its number on its line: \n a line
// break, \\ a backslash; each of its lines with its blanks at the ends
// dropped and each run of them within it one space; no blank line at its
// ends, and one at most between two others, as the page keeps a note.
std::string noteOf(const std::string& text) {
    // Starts with one empty line, so lines.back() is valid from the first character on.
    std::vector<std::string> lines(1);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // Any other backslash, one at the very end included, is kept as an ordinary character. The
        // ++at steps onto the escape's second character, so two backslashes and an n give a
        // backslash and an n, not a line break.
        if (c == '\\' && at + 1 < text.size() && (text[at + 1] == 'n' || text[at + 1] == '\\')) {
            if (text[++at] == 'n') lines.emplace_back();
            else lines.back() += '\\';
        } else if (!blank(c)) {
            lines.back() += c;
        } else if (!lines.back().empty() && lines.back().back() != ' ') {
            lines.back() += ' ';
        }
    }
    std::string note;
    // A gap is only remembered here and written before the next line that has text, which is why
    // blank lines at the end of a note leave nothing.
    bool gap = false;  // a blank line since the last line written
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == ' ') line.pop_back();
        if (line.empty()) {
            // With nothing written yet, a blank line is a leading one and does not count. Several
            // in a row set the same flag: "a\n\n\nb" gives a, one blank line, b.
            gap = !note.empty();
            continue;
        }
        if (!note.empty()) note += gap ? "\n\n" : "\n";
        note += line;
        gap = false;
    }
    return note;
}

}  // namespace

// One pass over the lines, where a line's first character that is not blank decides its kind. The
// first refusal ends the reading, and no stops are returned.
std::vector<Stop> readTour(const std::string& text, const std::string& name, std::string* title) {
    if (text.size() > tourMostBytes)
        throw TourRefusal{(name.empty() ? std::string("the tour") : name) + ": expected a tour of at most " +
                          std::to_string(tourMostBytes) + " bytes, found more"};
    std::vector<Stop> stops;
    std::string titled;  // the title, once read
    long number = 0;
    // The teacher's question whose choices are being read: its line, and
    // how many of them are marked right.
    long asked = 0;
    std::size_t rights = 0;
    const auto where = [&](long n) { return (name.empty() ? std::string() : name + ", ") + "line " + std::to_string(n) + ": "; };
    // Closes the teacher's question being read, if there is one. It must run wherever its choices
    // can end: at the next question, at the next stop and at the end of the text. A fault is
    // reported at the question's own line, not at the line that ended it.
    const auto endQuestion = [&]() {
        if (asked == 0) return;
        const std::size_t choices = stops.back().question->choices.size();
        if (choices < 2 || rights != 1)
            throw TourRefusal{where(asked) + "expected at least two choices after the question, one right (\"+ ...\") "
                              "and the others not (\"- ...\"), found " + std::to_string(choices) + " with " +
                              std::to_string(rights) + " right"};
        asked = 0;
        rights = 0;
    };
    for (std::size_t from = 0; from < text.size();) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        std::string line = text.substr(from, to - from);
        // Without a newline at the end, from goes one past the size, and the loop's test ends it.
        // A text that does end in a newline gives no extra empty line.
        from = to + 1;
        ++number;
        // Checked before anything else in the line, so the messages below can quote it as valid
        // text.
        const std::size_t bad = notUtf8(line);
        if (bad != std::string::npos)
            throw TourRefusal{where(number) + "expected text in UTF-8, found the byte " + byteAt(line, bad)};
        std::size_t at = 0;
        while (at < line.size() && blank(line[at])) ++at;
        // A blank line leaves asked as it is, so choices may still follow after it.
        if (at == line.size()) continue;
        if (line[at] == '#') {
            if (!stops.empty())
                throw TourRefusal{where(number) + "expected the tour's title (\"# ...\") before its first stop, found " +
                                  quotedLine(line)};
            if (!titled.empty())
                throw TourRefusal{where(number) + "expected one title, found a second: " + quotedLine(line)};
            titled = squeezed(line, at + 1);
            if (titled.empty()) throw TourRefusal{where(number) + "expected the title after \"#\", found nothing"};
            continue;
        }
        if (line[at] == '?') {
            // Run first, so that an unfinished question is reported before this new one is looked
            // at.
            endQuestion();
            if (stops.empty())
                throw TourRefusal{where(number) + "expected a stop before its question, found " + quotedLine(line)};
            Stop& stop = stops.back();
            if (stop.question)
                throw TourRefusal{where(number) + "expected one question a stop, found a second for the stop at trace line " +
                                  std::to_string(stop.line)};
            TourQuestion question;
            question.text = squeezed(line, at + 1);
            if (question.text.empty()) throw TourRefusal{where(number) + "expected the question after \"?\", found nothing"};
            // One character cannot be both brackets, so the text has at least two and the size
            // less 2 cannot wrap.
            if (question.text.front() == '[' && question.text.back() == ']') {
                const std::string kind = question.text.substr(1, question.text.size() - 2);
                if (questions::kindOf(kind) == nullptr)
                    throw TourRefusal{where(number) + "expected one of the exercise's kinds " + questions::kindList() +
                                      ", found " + quotedLine(question.text)};
                question.kind = kind;
                question.text.clear();
            } else {
                // Set only for the teacher's own question. After one of the exercise's kinds asked
                // stays 0, and a choice line is refused.
                asked = number;
            }
            stop.question = question;
            continue;
        }
        if (line[at] == '+' || line[at] == '-') {
            if (asked == 0)
                throw TourRefusal{where(number) + "expected a choice only after a stop's own question (\"? ...\"), found " +
                                  quotedLine(line)};
            const std::string choice = squeezed(line, at + 1);
            if (choice.empty())
                throw TourRefusal{where(number) + "expected the choice's text after \"" + line[at] + "\", found nothing"};
            TourQuestion& question = *stops.back().question;
            if (line[at] == '+') {
                // Taken before the choice is added, so it is that choice's index: 0 when "+ 7"
                // comes first. A second "+" overwrites it, but rights is then 2 and endQuestion
                // refuses the question.
                question.right = question.choices.size();
                ++rights;
            }
            question.choices.push_back(choice);
            continue;
        }
        endQuestion();
        const std::size_t digits = at;
        long long stop = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
            // Adds up only the first 15 digits, so the number cannot overflow; at goes on
            // counting, and the test below refuses a longer one. "14" alone is a stop with an
            // empty note, "14a" is refused.
            if (at - digits < 15) stop = stop * 10 + (line[at] - '0');
            ++at;
        }
        if (at == digits || at - digits > 15 || stop < 1 || (at < line.size() && !blank(line[at])))
            throw TourRefusal{where(number) + "expected a trace line number (1 or more), then the stop's note, found " +
                              quotedLine(line)};
        if (stops.size() == tourMostStops)
            throw TourRefusal{where(number) + "expected at most " + std::to_string(tourMostStops) +
                              " stops, found another"};
        stops.push_back(Stop{stop, noteOf(line.substr(at)), std::nullopt});
    }
    endQuestion();
    // Written only once the whole tour has been read: a refusal leaves the caller's string
    // untouched.
    if (title) *title = titled;
    return stops;
}

// Only the upper bound is tested, since readTour has refused numbers below 1. Stops need not be in
// the trace's order, so each is checked, and the message counts them from 1.
void checkTour(const std::vector<Stop>& stops, const std::string& name, long long held, bool whole) {
    for (std::size_t k = 0; k < stops.size(); ++k) {
        if (stops[k].line <= held) continue;
        throw TourRefusal{name + ": stop " + std::to_string(k + 1) + " names trace line " +
                          std::to_string(stops[k].line) + ", but " +
                          (whole ? "the trace has " + std::to_string(held) + " lines"
                                 : "the page holds only the trace's first " + std::to_string(held) + " lines")};
    }
}

namespace {

std::string questionJson(const std::optional<TourQuestion>& question, bool rights) {
    if (!question) return "null";
    // A kind that is not empty marks the exercise's question, which has no text or choices to
    // write.
    if (!question->kind.empty()) return "{\"kind\":" + jsonText(question->kind) + "}";
    std::string choices;
    for (const std::string& choice : question->choices) choices += (choices.empty() ? "" : ",") + jsonText(choice);
    return "{\"text\":" + jsonText(question->text) + ",\"choices\":[" + choices + "],\"right\":" +
           (rights ? std::to_string(question->right) : std::string("null")) + "}";
}

}  // namespace

// readTour refuses a "#" with nothing after it, so an empty title from it means there was no title
// line.
std::string tourTitleJson(const std::string& title) { return title.empty() ? "null" : jsonText(title); }

std::string tourJson(const std::vector<Stop>& stops, bool rights) {
    std::string json = "[";
    for (std::size_t k = 0; k < stops.size(); ++k)
        json += std::string(k > 0 ? "," : "") + "{\"line\":" + std::to_string(stops[k].line) +
                ",\"note\":" + jsonText(stops[k].note) + ",\"question\":" + questionJson(stops[k].question, rights) + "}";
    return json + "]";
}
