// The replay (see replay.hpp).
#include "replay.hpp"

#include <cstring>

#include "lib/search.hpp"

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
        if (rows > problem::Rows) refuse(in, "the empty line that ends the table echo");
        // Values, each followed by EchoAfter.
        EchoedRow values{};
        int c = 0;
        while (!s.empty()) {
            const std::size_t after = s.find(EchoAfter);
            std::int64_t v = 0;
            if (after == std::string_view::npos || c > problem::Columns || !parseInt(s.substr(0, after), v) ||
                v < INT32_MIN || v > INT32_MAX || (rows == 0 && v != 0) || in.tooLong)
                refuse(in, (rows == 0 ? "the table echo's row 0: zeros, each followed by a "
                                      : "a row of the table echo: numbers, each followed by a ") +
                               std::string(EchoAfterName));
            values[static_cast<std::size_t>(c)] = v;
            s.remove_prefix(after + EchoAfter.size());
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

// Whether row j passes the tests of cost and bound for a column that was not
// echoed (M = 0): the trace tells whether the row got "  k:" lines.
bool passesUnechoed(Reader& in, int j) {
    std::int64_t v = 0;
    if (!peekLine(in)) throw TraceEnds{};
    if (isLabelled(in, Check, v)) return true;
    if (!isLabelled(in, Candidate, v)) refuse(in, quoted(Check, 1) + " or " + quoted(Candidate, j + 1));
    return false;
}

// The search's state as the replay holds it: 64-bit costs, as the trace
// gives the costs of a column that the echo leaves out.
using Replayed = SearchStateOf<std::int64_t>;

// The search of main.cpp watched by reading its trace: each line it would
// write is taken from the trace and must be the same, and is then told to
// the sink.  A row's fate is told once the search has decided it, with the
// "  k:" lines it read for it.  Where the echo leaves column 1 out (M = 0),
// the trace gives what the search would find in it: whether a row passes the
// tests of cost and bound (it gets "  k:" lines), and its cost (the running
// cost after it takes the column).
class Reading : public Watch {
public:
    Reading(Reader& in, Sink& sink, Replayed& s) : in_(in), sink_(sink), s_(s) {}

    void column(int i) {
        expect(in_, Column, i);
        sink_.column(i);
    }
    void running(std::int64_t total) {
        if (forward_ && !echoed()) {
            // The row's cost for the column, from the trace: the search added
            // a stand-in (candidate), which the cost read replaces.
            const std::int64_t read = expectAny(in_, Running);
            s_.tabla[s_.X[s_.i]][s_.i] += read - total;
            s_.koltsegLehetoseg = total = read;
        } else {
            expect(in_, Running, total);
        }
        forward_ = false;
        sink_.runningCost(total);
    }
    void candidate(int j) {
        expect(in_, Candidate, j);
        if (j > s_.N) {
            sink_.candidate(s_.i, j, Fate::NoneLeft);
            return;
        }
        row_ = j;
        checks_ = 0;
        if (!echoed()) s_.tabla[j][s_.i] = passesUnechoed(in_, j) ? 1 : 0;  // a stand-in cost, or none
    }
    void check(int k) {
        try {
            expect(in_, Check, k);
        } catch (...) {
            // The trace ends or departs within Rossz_eset: the row's fate as
            // the rest of it finds it, with the lines read before.
            Watch quiet;
            tell(Rossz_eset(s_.i, s_.X, row_, quiet) ? Fate::Taken : Fate::Takes);
            throw;
        }
        checks_ = k;
    }
    void decided(int /*j*/, Decision decision) {
        const bool shown = echoed();
        switch (decision) {
        case Decision::NoCost: tell(shown ? Fate::NoCost : Fate::NoCostOrOverBound); break;
        case Decision::OverTheBound: tell(shown ? Fate::OverBound : Fate::NoCostOrOverBound); break;
        case Decision::Taken: tell(Fate::Taken); break;
        case Decision::Takes: tell(Fate::Takes); break;
        case Decision::PassedBy: break;  // only the run without a trace passes rows by
        }
    }
    void which(int j) {
        expect(in_, Which, j);
        sink_.forward(s_.i, j);
        forward_ = true;
    }
    void back() {
        expectWord(in_, Back);
        sink_.back(s_.i);
    }
    void complete(std::int64_t total, bool improves) {
        expect(in_, Complete, total);
        ColumnRows rows{};
        for (int c = 1; c <= s_.M; ++c) rows[static_cast<std::size_t>(c)] = s_.X[c];
        sink_.complete(total, improves, rows);
    }
    // A column the echo leaves out has only the stand-in costs of the rows
    // that pass: the trace has told, and the cut lets them through.
    bool overTheBound(const Replayed& s, int j) { return echoed() && Watch::overTheBound(s, j); }

private:
    Reader& in_;
    Sink& sink_;
    Replayed& s_;
    int row_ = 0;          // the row considered last
    int checks_ = 0;       // the "  k:" lines read for it
    bool forward_ = false;  // the search has just stepped forward

    bool echoed() const { return s_.i <= s_.M; }  // with M = 0 column 1 is searched but not echoed

    void tell(Fate fate) {
        sink_.candidate(s_.i, row_, fate);
        for (int k = 1; k <= checks_; ++k) sink_.check(k);
    }
};

// After the search's last line, "i:0" and its running cost: the end of the
// trace.
void expectEnd(Reader& in, Sink& sink) {
    if (peekLine(in)) {
        // With 2>&1 alone the program's result follows its trace down the
        // pipe: a number on a line of its own.
        std::int64_t total = 0;
        const bool result = !in.tooLong && parseInt(lineText(in), total);
        const std::string expected = "the end of the trace after " + quoted(Column, 0);
        if (!result) refuse(in, expected);
        throw Refusal{"line " + std::to_string(in.number) + ": expected " + expected + ", found " + quotedLine(in) +
                      ", the program's result: 2>&1 alone sends it down the pipe too; leave it out with " +
                      traceRecipe};
    }
    if (in.readError != 0) {  // the trace is whole, but what follows it could not be read
        ++in.number;
        refuse(in, "the end of the trace after " + quoted(Column, 0));
    }
    sink.end(in.number);
}

// The search of the echoed problem, alongside the rest of the trace.
void searchAlongside(Reader& in, Sink& sink, const Problem& p) {
    Replayed s;
    s.tabla = p.cost;
    s.N = p.n;
    s.M = p.m;
    s.minKoltseg = Ceiling;
    Reading reading(in, sink, s);
    search(s, reading);
    expectEnd(in, sink);
}

}  // namespace

void replay(Reader& in, Sink& sink) {
    Problem p;
    bool inEcho = true;
    try {
        readEcho(in, sink, p);
        inEcho = false;
        searchAlongside(in, sink, p);
    } catch (const TraceEnds&) {
        // Nothing at all, or a read that failed: not a trace that was cut.
        if (in.number == 0 || in.readError != 0) {
            ++in.number;  // the line that could not be read
            refuse(in, in.number == 1 ? "a trace of hozzarendeles, starting with \"" + std::string(Banner) + "\""
                                      : std::string("the next line of the trace"));
        }
        sink.cut(in.number, inEcho);
    }
}
