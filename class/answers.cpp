// An answer read and checked (see answers.hpp).
#include "answers.hpp"

#include "json.hpp"
#include "lib/questions.hpp"

#include <algorithm>
#include <cstdio>

namespace {

constexpr long long mostLine = 100000000;       // past any page's lines
constexpr long long mostTime = 100000000000000;  // milliseconds: about the year 5000

// Wraps the refusal in an optional so that a check can end with one return. Throughout the file a
// filled optional means the input was turned down and nullopt means it passed, which is why
// callers write "if (auto r = ...) return r" and so hand on the first refusal they meet.
std::optional<Refusal> refused(int status, const std::string& reason) { return Refusal{status, reason}; }

// The number of characters of UTF-8 text.
std::size_t characters(const std::string& text) {
    // Counts each byte except the continuation bytes, which have the bit form 10xxxxxx: "é" is
    // 0xC3 0xA9 and counts once. The result is right only for valid UTF-8, so readName tests
    // isUtf8 first.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

// Whether text holds a control character other than the line breaks and
// tabs that allowBreaks lets through (a problem's text has them).
bool hasControl(const std::string& text, bool allowBreaks) {
    // Relies on valid UTF-8, where 0xC2 can only begin a character. Both callers therefore put
    // isUtf8 before this call in the same condition.
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto b = static_cast<unsigned char>(text[at]);
        if (allowBreaks && (b == '\n' || b == '\r' || b == '\t')) continue;
        if (b < 0x20 || b == 0x7f) return true;
        // U+0080 to U+009F, in UTF-8 0xC2 0x80 to 0xC2 0x9F.
        if (b == 0xc2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xa0) return true;
    }
    return false;
}

// A text member: refused where it is missing (unless optional), not a
// string, longer than most bytes, or not plain text.
std::optional<Refusal> textOf(const std::string& json, const char* name, std::size_t most, std::string& out,
                              bool optional = false, bool breaks = false) {
    const JsonField f = jsonField(json, std::string("$.") + name);
    // An optional member that is missing leaves out as it was. One that is present but null is not
    // Missing, so the next test refuses it.
    if (f.kind == JsonField::Missing && optional) return std::nullopt;
    if (f.kind != JsonField::Text) return refused(400, std::string("expected \"") + name + "\" to be a string");
    // The limit is in bytes, unlike readName's, which is in characters.
    if (f.text.size() > most)
        return refused(400, std::string("expected \"") + name + "\" of at most " + std::to_string(most) + " bytes, found " +
                                std::to_string(f.text.size()));
    if (!isUtf8(f.text) || hasControl(f.text, breaks))
        return refused(400, std::string("expected \"") + name + "\" to be text, found a control character or bytes not UTF-8");
    // Written only once every check has passed, so a refused member never reaches the caller's
    // field.
    out = f.text;
    return std::nullopt;
}

std::optional<Refusal> integerOf(const std::string& json, const char* name, long long least, long long most,
                                 long long& out) {
    const JsonField f = jsonField(json, std::string("$.") + name);
    if (f.kind != JsonField::Integer || f.integer < least || f.integer > most)
        return refused(400, std::string("expected \"") + name + "\" to be a whole number from " + std::to_string(least) +
                                " to " + std::to_string(most));
    out = f.integer;
    return std::nullopt;
}

// A key of the exercise's, "kind@line": its kind and line.
bool exerciseKey(const std::string& key, std::string& kind, long long& line) {
    const std::size_t at = key.find('@');
    // The difference counts the '@' too, so at most nine digits may follow it. That keeps line
    // below 1000000000 and the sum in the loop from overflowing. For "kind@12", at is 4 and the
    // size 7, which makes 3.
    if (at == std::string::npos || at + 1 >= key.size() || key.size() - at > 10) return false;
    kind = key.substr(0, at);
    line = 0;
    for (std::size_t k = at + 1; k < key.size(); ++k) {
        if (key[k] < '0' || key[k] > '9') return false;
        line = line * 10 + (key[k] - '0');
    }
    // By now kind and line are written even if the answer is false, so callers must read them only
    // after true, as the || chains in readAnswer do.
    return line >= 1 && questions::isQuestion(kind);
}

// Whether text holds a character that turns the text around it (U+202A to
// U+202E, U+2066 to U+2069): a name so written could show as another's.
bool turnsText(const std::string& text) {
    // Each of these characters takes three bytes, such as 0xE2 0x80 0xAE for U+202E, so the loop
    // stops while two more bytes can still be read.
    for (std::size_t at = 0; at + 2 < text.size(); ++at) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
        if (b(0) == 0xe2 && ((b(1) == 0x80 && b(2) >= 0xaa && b(2) <= 0xae) || (b(1) == 0x81 && b(2) >= 0xa6 && b(2) <= 0xa9)))
            return true;
    }
    return false;
}

}  // namespace

std::optional<Refusal> readName(const std::string& raw, const std::string& what, std::size_t most, bool needed,
                                std::string& name) {
    // Checks the raw text before trimming, so a tab or line break at either end is refused, not
    // quietly cut off.
    if (!isUtf8(raw) || hasControl(raw, false) || turnsText(raw))
        return refused(400, "expected " + what + " as plain text, found a control character, one that turns the text around, or bytes not UTF-8");
    const std::size_t from = raw.find_first_not_of(' '), to = raw.find_last_not_of(' ');
    // Trims spaces only: "  Ann " gives from 2 and to 4, so three characters are kept. A text of
    // nothing but spaces becomes empty, which passes unless needed is set.
    name = from == std::string::npos ? std::string() : raw.substr(from, to - from + 1);
    if (needed && name.empty()) return refused(400, "expected " + what + ", found none");
    if (characters(name) > most)
        return refused(400, "expected " + what + " of at most " + std::to_string(most) + " characters, found " +
                                std::to_string(characters(name)));
    return std::nullopt;
}

// Reads the members shared by all kinds, then checks the question against the lesson by kind.
// Status 400 marks a malformed member, 422 a well-formed answer to a question or choice that does
// not exist. Fields of a are filled along the way, so after a refusal it may be half written.
std::optional<Refusal> readAnswer(const std::string& json, const Lesson& lesson, Answer& a) {
    if (!isJsonObject(json)) return refused(400, "expected an answer to be a JSON object");
    if (auto r = textOf(json, "id", 32, a.madeId)) return r;
    // textOf has only capped the length at 32, so shorter ids are caught here, along with capital
    // hex digits.
    if (a.madeId.size() != 32 || a.madeId.find_first_not_of("0123456789abcdef") != std::string::npos)
        return refused(400, "expected \"id\" of 32 hex digits (0-9, a-f), the page's own for this answer");
    if (auto r = textOf(json, "kind", 10, a.kind)) return r;
    if (auto r = textOf(json, "key", 40, a.key)) return r;
    const std::string& key = a.key;
    if (auto r = textOf(json, "given", 200, a.given)) return r;
    if (auto r = textOf(json, "words", 500, a.words, true)) return r;
    if (auto r = textOf(json, "prompt", 500, a.prompt, true)) return r;
    if (auto r = integerOf(json, "line", 1, mostLine, a.line)) return r;
    if (auto r = integerOf(json, "made", 0, mostTime, a.made)) return r;
    const JsonField correct = jsonField(json, "$.correct");
    // Only noted here and not refused until the end, because a teacher's own question is graded
    // below and returns before "correct" is required.
    const bool graded = correct.kind == JsonField::True || correct.kind == JsonField::False;
    a.correct = correct.kind == JsonField::True;

    if (a.kind == "tour") {
        long long stop = 0;
        if (auto r = integerOf(json, "stop", 1, 1000000, stop)) return r;
        if (stop > static_cast<long long>(lesson.stops.size()))
            return refused(422, "no such question: the tour has " + std::to_string(lesson.stops.size()) +
                                    " stops, not " + std::to_string(stop));
        // integerOf has ensured that stop is at least 1, so the subtraction cannot wrap: stop 3 is
        // stops[2].
        const Stop& s = lesson.stops[static_cast<std::size_t>(stop - 1)];
        a.stop = stop;
        a.question = "stop " + std::to_string(stop) + ": " + key;
        if (!s.question) return refused(422, "no such question: stop " + std::to_string(stop) + " asks none");
        if (a.line != s.line)
            return refused(422, "no such question: stop " + std::to_string(stop) + " is at line " +
                                    std::to_string(s.line) + ", not " + std::to_string(a.line));
        const TourQuestion& q = *s.question;
        // An empty kind marks the teacher's own question. Otherwise the stop asks one from the
        // exercise, and the key must name it.
        if (q.kind.empty()) {
            if (key != "own")
                return refused(422, "no such question: stop " + std::to_string(stop) + " asks the teacher's own (\"own\"), not " + jsonText(key));
            // The server grades it: the index of a choice.
            const bool digits = !a.given.empty() && a.given.size() <= 3 && a.given.find_first_not_of("0123456789") == std::string::npos;
            // The limit of three digits keeps stoul from throwing. Anything that is not a number
            // becomes choices.size(), one past the last index, so the next test refuses it too:
            // with 4 choices, "x" becomes 4.
            const std::size_t choice = digits ? std::stoul(a.given) : q.choices.size();
            if (choice >= q.choices.size())
                return refused(422, "no such choice: stop " + std::to_string(stop) + "'s question has choices 0 to " +
                                        std::to_string(q.choices.size() - 1) + ", not " + jsonText(a.given));
            // Rewrites the index in its plain form, so "02" is kept as "2". The words, prompt and
            // grade that follow come from the lesson and replace whatever the page sent.
            a.given = std::to_string(choice);
            a.words = q.choices[choice];
            a.correct = choice == q.right;
            a.right = static_cast<long long>(q.right);
            a.prompt = q.text;
            return std::nullopt;
        }
        std::string kind;
        long long line = 0;
        if (!exerciseKey(key, kind, line) || line != s.line || !questions::asks(q.kind, kind))
            return refused(422, "no such question: stop " + std::to_string(stop) + " asks the exercise's [" + q.kind +
                                    "] at line " + std::to_string(s.line) + ", not " + jsonText(key));
    } else if (a.kind == "exercise" || a.kind == "perform") {
        const JsonField problem = jsonField(json, "$.problem");
        if (problem.kind == JsonField::Text) {
            std::string text;
            if (auto r = textOf(json, "problem", 4000, text, false, true)) return r;
            // Set only for a problem given as text. Null or missing leaves it unset, and the line
            // limit below depends on that difference.
            a.problem = text;
        } else if (problem.kind != JsonField::Null && problem.kind != JsonField::Missing) {
            return refused(400, "expected \"problem\" to be null (the class's) or a problem's text");
        }
        // The class's problem has the page's lines; another, up to a page's most.
        const long long lines = a.problem ? 1000000 : lesson.lines;
        if (a.line > lines)
            return refused(422, "no such question: the trace has " + std::to_string(lines) + " lines, not " +
                                    std::to_string(a.line));
        if (a.kind == "exercise") {
            std::string kind;
            long long line = 0;
            // The line within the key must equal the "line" member, which has just been held to
            // the trace's length, so the key's line is bounded as well.
            if (!exerciseKey(key, kind, line) || line != a.line)
                return refused(422, "no such question: the exercise asks \"kind@line\" (" + questions::questionList() + ", at line " +
                                        std::to_string(a.line) + "), not " + jsonText(key));
            a.question = key;
        } else {
            long long began = 0;
            if (auto r = integerOf(json, "began", 0, mostTime, began)) return r;
            long long step = 0;
            // "step " is five characters, so a size of 6 to 11 allows one to six digits, few
            // enough for stoll. "step 12" gives 12, while "step 0" passes here and is refused by
            // the step < 1 test.
            bool isStep = key.rfind("step ", 0) == 0 && key.size() > 5 && key.size() <= 11 &&
                          key.find_first_not_of("0123456789", 5) == std::string::npos;
            if (isStep) step = std::stoll(key.substr(5));
            if (key != "end" && (!isStep || step < 1))
                return refused(422, "no such question: a decision of \"you be the search\" is \"step N\" or \"end\", not " + jsonText(key));
            a.began = began;
            // Including began keeps the same step of two runs apart when they began at different
            // times.
            a.question = "perform " + std::to_string(began) + ": " + key;
        }
    } else {
        return refused(400, "expected \"kind\" to be \"tour\", \"exercise\" or \"perform\", found " + jsonText(a.kind));
    }
    // Reached by every kind except the teacher's own question; for these the page's grade is the
    // one kept.
    if (!graded) return refused(400, "expected \"correct\" to be true or false, as the page graded it");
    if (a.words.empty()) a.words = a.given;
    return std::nullopt;
}
