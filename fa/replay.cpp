// The replay (see replay.hpp).
#include "replay.hpp"

#include <cstring>

using namespace traceformat;

namespace {

// What stands where a line was expected: the line, or why there is none.
std::string found(const Reader& in) {
    if (in.readError != 0)
        return "an error reading standard input (" + std::string(std::strerror(in.readError)) + ")";
    return in.atEnd ? std::string("the end of the input") : quotedLine(in);
}

[[noreturn]] void refuse(const Reader& in, const std::string& expected) {
    throw Refusal{"line " + std::to_string(in.number) + ": expected " + expected + ", found " + found(in)};
}

const char* const traceRecipe = "hozzarendeles < problem 2>&1 >/dev/null | hozzarendeles-fa";

// Whether text is whitespace-separated integers, as the program reads them.
bool isNumbers(std::string_view text) {
    bool any = false;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ' || text[at] == '\t' || text[at] == '\r') {
            ++at;
            continue;
        }
        if (text[at] == '+' || text[at] == '-') ++at;
        const std::size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == digits || (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\r'))
            return false;
        any = true;
    }
    return any;
}

// The banner, the first line of every trace.  A text that starts otherwise
// is refused; two likely mix-ups get a hint: the program's result (a total
// on a line of its own, then the rows, each followed by a space), and a
// problem, the program's input.
void expectBanner(Reader& in) {
    take(in);
    if (!in.tooLong && lineText(in) == Banner) return;
    const std::string message = "line 1: expected \"" + std::string(Banner) + "\", found " + quotedLine(in);
    std::int64_t total = 0;
    const bool oneNumber = !in.tooLong && parseInt(lineText(in), total);
    const bool numbers = !in.tooLong && isNumbers(lineText(in));
    bool result = oneNumber;
    if (result && peekLine(in)) {  // the rows: numbers, each followed by one space, and nothing after
        const std::string_view rows = lineText(in);
        result = !in.tooLong && (rows.empty() || (rows.back() == ' ' && isNumbers(rows)));
        take(in);
        result = result && !peekLine(in);
    }
    if (result)
        throw Refusal{message + ": that is the program's result, its standard output; the trace is what it writes "
                                "on standard error: " + traceRecipe};
    if (numbers)
        throw Refusal{message + ": that looks like a problem, the program's input; the trace is what the program "
                                "writes on standard error as it solves it: " + traceRecipe};
    throw Refusal{message};
}

std::string quoted(std::string_view label, std::int64_t value) {
    return "\"" + std::string(label) + std::to_string(value) + "\"";
}

// The next line must be exactly label+value.
void expect(Reader& in, std::string_view label, std::int64_t value) {
    take(in);
    std::int64_t found = 0;
    if (!isLabelled(in, label, found) || found != value) refuse(in, quoted(label, value));
}

// The next line must be label followed by some integer, which is returned.
std::int64_t expectAny(Reader& in, std::string_view label) {
    take(in);
    std::int64_t found = 0;
    if (!isLabelled(in, label, found)) refuse(in, "\"" + std::string(label) + "\" and a number");
    return found;
}

void expectWord(Reader& in, std::string_view word) {
    take(in);
    if (in.tooLong || lineText(in) != word) refuse(in, "\"" + std::string(word) + "\"");
}

// The banner, then the table echo up to its empty line.  A run that refused
// its input wrote its message right after the banner.
void readEcho(Reader& in, Sink& sink, Problem& p) {
    expectBanner(in);
    sink.banner();
    const std::string_view message = Refused;
    if (peekLine(in) && lineText(in).substr(0, message.size()) == message) {
        take(in);
        throw Refusal{"the program refused its input: " +
                      std::string(lineText(in).substr(message.size())) + (in.tooLong ? "..." : "")};
    }
    int rows = 0;
    int width = -1;
    for (;;) {
        take(in);
        std::string_view s = lineText(in);
        if (s.empty()) break;
        if (rows > MaxN) refuse(in, "the empty line that ends the table echo");
        // Values, each followed by a TAB.
        EchoedRow values{};
        int c = 0;
        while (!s.empty()) {
            std::size_t tab = s.find('\t');
            std::int64_t v = 0;
            if (tab == std::string_view::npos || c > MaxM || !parseInt(s.substr(0, tab), v) ||
                v < INT32_MIN || v > INT32_MAX || (rows == 0 && v != 0) || in.tooLong)
                refuse(in, rows == 0 ? "the table echo's row 0: zeros, each followed by a TAB"
                                     : "a row of the table echo: numbers, each followed by a TAB");
            values[static_cast<std::size_t>(c)] = v;
            s.remove_prefix(tab + 1);
            ++c;
        }
        if (width >= 0 && c != width)
            refuse(in, "a row of the table echo with " + std::to_string(width) + " values");
        width = c;
        p.cost[static_cast<std::size_t>(rows)] = values;
        sink.echoRow(rows, values, c);
        ++rows;
    }
    // No echo row at all means N was below 0, which searches as N = 0 does.
    p.n = rows > 0 ? rows - 1 : 0;
    p.m = width > 0 ? width - 1 : 0;
    sink.echoEnd(p);
}

// Which of no cost and over the bound turns row j down for a column that
// was not echoed (M = 0): the trace tells whether the row got "  k:" lines.
bool passesUnechoed(Reader& in, int j) {
    std::int64_t v = 0;
    if (!peekLine(in)) throw TraceEnds{};
    if (isLabelled(in, Check, v)) return true;
    if (!isLabelled(in, Candidate, v)) refuse(in, quoted(Check, 1) + " or " + quoted(Candidate, j + 1));
    return false;
}

void search(Reader& in, Sink& sink, const Problem& p) {
    const int N = p.n;
    const int M = p.m;
    ColumnRows X{};                                // row of each column
    std::array<std::int64_t, MaxM + 2> added{};    // what each column added to the total
    int i = 1;
    std::int64_t total = 0;
    std::int64_t bound = Ceiling;
    expect(in, Column, i);
    sink.column(i);
    expect(in, Running, total);
    sink.runningCost(total);

    while (i > 0) {
        const auto column = static_cast<std::size_t>(i);
        const bool echoed = i <= M;  // with M = 0 column 1 is searched but not echoed
        int j = X[column] + 1;
        for (;; ++j) {
            expect(in, Candidate, j);
            if (j > N) {
                sink.candidate(i, j, Fate::NoneLeft);
                break;
            }
            Fate fate = Fate::NoCostOrOverBound;
            bool passes = false;
            if (echoed) {
                const std::int64_t c = p.cost[static_cast<std::size_t>(j)][column];
                fate = c == 0 ? Fate::NoCost : Fate::OverBound;
                passes = c != 0 && !problem::overTheBound(total, c, bound);
            } else {
                passes = passesUnechoed(in, j);
            }
            // Rossz_eset: compared with the rows of columns 1.. until one
            // holds row j or column i is reached.
            int k = 1;
            while (passes && k < i && X[static_cast<std::size_t>(k)] != j) ++k;
            if (passes) fate = k < i ? Fate::Taken : Fate::Takes;
            sink.candidate(i, j, fate);
            if (passes) {
                for (int c = 1; c <= k; ++c) {
                    expect(in, Check, c);
                    sink.check(c);
                }
            }
            if (fate == Fate::Takes) break;
        }

        if (j <= N) {  // step forward
            expect(in, Which, j);
            sink.forward(i, j);
            X[column] = j;
            const std::int64_t after =
                echoed ? total + p.cost[static_cast<std::size_t>(j)][column] : 0;
            if (echoed) expect(in, Running, after);
            added[column] = (echoed ? after : expectAny(in, Running)) - total;
            total += added[column];
            sink.runningCost(total);
            expect(in, Column, ++i);
            sink.column(i);
        } else {  // step back
            expectWord(in, Back);
            sink.back(i);
            X[column] = 0;
            expect(in, Column, --i);
            sink.column(i);
            total -= added[static_cast<std::size_t>(i)];
            expect(in, Running, total);
            sink.runningCost(total);
        }

        if (i > M) {  // a complete assignment (M >= 0, so i >= 1)
            expect(in, Complete, total);
            const bool improves = total < bound;
            if (improves) bound = total;  // below the bound, so below the ceiling too
            sink.complete(total, improves, X);
            expect(in, Column, --i);
            sink.column(i);
            total -= added[static_cast<std::size_t>(i)];
            expect(in, Running, total);
            sink.runningCost(total);
        }
    }
    if (peekLine(in)) {
        // With 2>&1 alone the program's result follows its trace down the
        // pipe: a number on a line of its own.
        std::int64_t total = 0;
        const bool result = !in.tooLong && parseInt(lineText(in), total);
        const std::string expected = "the end of the trace after \"i:0\"";
        if (!result) refuse(in, expected);
        throw Refusal{"line " + std::to_string(in.number) + ": expected " + expected + ", found " + quotedLine(in) +
                      ", the program's result: 2>&1 alone sends it down the pipe too; leave it out with " +
                      traceRecipe};
    }
    if (in.readError != 0) {  // the trace is whole, but what follows it could not be read
        ++in.number;
        refuse(in, "the end of the trace after \"i:0\"");
    }
    sink.end(in.number);
}

}  // namespace

void replay(Reader& in, Sink& sink) {
    Problem p;
    bool inEcho = true;
    try {
        readEcho(in, sink, p);
        inEcho = false;
        search(in, sink, p);
    } catch (const TraceEnds&) {
        // Nothing at all, or a read that failed: not a trace that was cut.
        if (in.number == 0 || in.readError != 0) {
            ++in.number;  // the line that could not be read
            refuse(in, in.number == 1 ? "a trace of hozzarendeles, starting with \"Feloz\"" : "the next line of the trace");
        }
        sink.cut(in.number, inEcho);
    }
}
