// hozzarendeles-fa ("fa" is tree): reads a trace of hozzarendeles, the
// standard error of a run with its banner and table echo, and draws the
// search tree as a Graphviz graph (--dot) or writes a profile of the search.
//
// The trace is checked line by line against the search that produced it: the
// table echo gives the costs, and the search is replayed alongside the trace,
// so every line has exactly one (at most two) forms it may take where it
// stands.  A line that fits nowhere is refused.  Nothing is kept per line:
// memory stays the same however long the trace.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

const int MaxN = 20;
const int MaxM = 20;
const std::int64_t Ceiling = 100000;

const char* const usage =
    "usage: hozzarendeles-fa [--dot [--rejected] [--max-nodes N]] < trace\n"
    "\n"
    "Reads a trace of hozzarendeles (its standard error: the banner, the table\n"
    "echo and the search) on standard input, for instance\n"
    "  hozzarendeles < problem 2>&1 >/dev/null | hozzarendeles-fa --dot | dot -Tsvg > tree.svg\n"
    "\n"
    "With no option it writes a profile of the search: for each column the\n"
    "candidate rows tried, those turned down for each reason (no cost, over the\n"
    "bound, row already taken), the steps forward and back; then the complete\n"
    "assignments, how many improved the best, the best total and its rows, and\n"
    "the number of trace lines.  It streams: memory stays the same however long\n"
    "the trace.\n"
    "\n"
    "  --dot          write the search tree as a Graphviz DOT graph instead: a node\n"
    "                 for each step forward (column, row, running cost), a leaf for\n"
    "                 each complete assignment with its total (the reported one\n"
    "                 filled), and a mark where a column found no row and the\n"
    "                 search stepped back\n"
    "  --rejected     with --dot, also draw each candidate row that was turned\n"
    "                 down, with the reason\n"
    "  --max-nodes N  with --dot, stop adding nodes after N (default 300); the\n"
    "                 picture shows where the tree was cut\n"
    "  --help         this text\n"
    "\n"
    "A trace that stops early (a run stopped by hand) is drawn and profiled as far\n"
    "as it goes, and says so.  A text that is not such a trace is refused with a\n"
    "message naming the line, and exit status 1.\n";

[[noreturn]] void fail(const std::string& message, int status) {
    std::fflush(stdout);
    std::fprintf(stderr, "hozzarendeles-fa: %s\n", message.c_str());
    std::exit(status);
}

// ---------------------------------------------------------------------------
// Reading the trace, one line at a time, into a fixed buffer.

struct Reader {
    long number = 0;                 // of the line last read
    std::array<char, 512> text{};    // its first characters
    std::size_t size = 0;
    bool tooLong = false;            // it had more than text holds
    bool pending = false;            // the line was peeked at, not yet taken
    bool atEnd = false;
};

bool readLine(Reader& in) {
    in.size = 0;
    in.tooLong = false;
    int c = std::getchar();
    if (c == EOF) return false;
    ++in.number;
    while (c != EOF && c != '\n') {
        if (in.size < in.text.size()) in.text[in.size++] = static_cast<char>(c);
        else in.tooLong = true;
        c = std::getchar();
    }
    return true;
}

// Looks at the next line without taking it; false at the end of the input.
bool peekLine(Reader& in) {
    if (!in.pending && !in.atEnd) {
        in.pending = readLine(in);
        in.atEnd = !in.pending;
    }
    return in.pending;
}

std::string_view lineText(const Reader& in) { return {in.text.data(), in.size}; }

// The line as it stands, quoted and with anything unprintable escaped.
std::string shown(const Reader& in) {
    std::string s = "\"";
    for (unsigned char c : lineText(in)) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            s += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        }
        if (s.size() > 60) {
            s += "...";
            break;
        }
    }
    if (in.tooLong && s.size() <= 60) s += "...";
    return s + "\"";
}

// Thrown when the trace ends before the search has: the caller reports what
// was seen up to there.
struct TraceEnds {};

[[noreturn]] void refuse(const Reader& in, const std::string& expected) {
    fail("line " + std::to_string(in.number) + ": expected " + expected + ", found " +
             (in.atEnd ? std::string("the end of the input") : shown(in)),
         1);
}

// Takes the next line; at the end of the input the trace was cut.
void take(Reader& in) {
    if (!peekLine(in)) throw TraceEnds{};
    in.pending = false;
}

// A decimal integer as the program writes it: optional minus, no leading zeros.
bool parseInt(std::string_view s, std::int64_t& value) {
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty() || s.size() > 18 || (s[0] == '0' && s.size() > 1)) return false;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (negative && v == 0) return false;
    value = negative ? -v : v;
    return true;
}

// Whether the current line is label followed by an integer; gives the integer.
bool isLabelled(const Reader& in, std::string_view label, std::int64_t& value) {
    std::string_view s = lineText(in);
    return !in.tooLong && s.substr(0, label.size()) == label &&
           parseInt(s.substr(label.size()), value);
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

// ---------------------------------------------------------------------------
// What the search did, as the replay finds it.

enum Reason { NoCost, OverBound, Taken, NoCostOrOverBound, Reasons };
const char* const reasonText[Reasons] = {"no cost", "over the bound", "row already taken",
                                         "no cost or over the bound"};

struct ColumnCounts {
    long long tried = 0;
    std::array<long long, Reasons> rejected{};
    long long forward = 0;
    long long back = 0;
};

struct Profile {
    int n = 0;
    int m = 0;
    std::array<ColumnCounts, MaxM + 2> columns{};
    long long complete = 0;
    long long improvements = 0;
    std::int64_t best = Ceiling;
    std::array<int, MaxM + 2> bestRows{};
    int column = 1;  // the search's column position where the trace stopped
    bool finished = false;
};

// The search tree as DOT, written as the replay goes.  Only the node ids on
// the path from the root are kept.
struct Tree {
    bool on = false;
    bool rejected = false;
    long long maxNodes = 300;
    long long nodes = 0;
    bool cut = false;
    std::array<long long, MaxM + 3> path{};  // path[d]: node of the row chosen for column d
    long long bestLeaf = -1;                 // the leaf of the reported assignment, if drawn
};

// Whether nodes are still drawn; checked before a label is built, so that a
// long trace past the node limit costs only its replay.
bool drawing(const Tree& t) { return t.on && !t.cut; }

// Adds a node below the node of column parentColumn; false once the tree is cut.
bool addNode(Tree& t, int parentColumn, const std::string& attributes,
             const std::string& edgeAttributes = "") {
    if (t.cut) return false;
    if (t.nodes >= t.maxNodes) {
        t.cut = true;
        std::printf("  cut [label=\"tree cut here:\\nonly the first %lld nodes are drawn\", "
                    "shape=note, style=filled, fillcolor=lightyellow];\n  n%lld -> cut "
                    "[style=dotted];\n",
                    t.maxNodes, t.path[static_cast<std::size_t>(parentColumn)]);
        return false;
    }
    ++t.nodes;
    std::printf("  n%lld [%s];\n  n%lld -> n%lld%s;\n", t.nodes, attributes.c_str(),
                t.path[static_cast<std::size_t>(parentColumn)], t.nodes,
                edgeAttributes.empty() ? "" : (" [" + edgeAttributes + "]").c_str());
    return true;
}

// ---------------------------------------------------------------------------
// The replay: the search of hozzarendeles, step by step, with each trace line
// it would write taken from the input and checked.

void readEcho(Reader& in, Profile& p, std::array<std::array<std::int64_t, MaxM + 1>, MaxN + 1>& cost) {
    expectWord(in, "Feloz");
    int rows = 0;
    int width = -1;
    for (;;) {
        take(in);
        std::string_view s = lineText(in);
        if (s.empty()) break;
        if (rows > MaxN) refuse(in, "the empty line that ends the table echo");
        // Values, each followed by a TAB.
        int c = 0;
        while (!s.empty()) {
            std::size_t tab = s.find('\t');
            std::int64_t v = 0;
            if (tab == std::string_view::npos || c > MaxM || !parseInt(s.substr(0, tab), v) ||
                v < INT32_MIN || v > INT32_MAX || (rows == 0 && v != 0) || in.tooLong)
                refuse(in, rows == 0 ? "the table echo's row 0: zeros, each followed by a TAB"
                                     : "a row of the table echo: numbers, each followed by a TAB");
            cost[static_cast<std::size_t>(rows)][static_cast<std::size_t>(c)] = v;
            s.remove_prefix(tab + 1);
            ++c;
        }
        if (width >= 0 && c != width)
            refuse(in, "a row of the table echo with " + std::to_string(width) + " values");
        width = c;
        ++rows;
    }
    // No echo row at all means N was below 0, which searches as N = 0 does.
    p.n = rows > 0 ? rows - 1 : 0;
    p.m = width > 0 ? width - 1 : 0;
}

void replay(Reader& in, Profile& p, Tree& t) {
    std::array<std::array<std::int64_t, MaxM + 1>, MaxN + 1> cost{};
    readEcho(in, p, cost);
    const int N = p.n;
    const int M = p.m;

    std::array<int, MaxM + 2> X{};                   // row of each column
    std::array<std::int64_t, MaxM + 2> colCost{};    // what each column added to the total
    int& i = p.column;  // kept in the profile: a cut trace is drawn up to it
    std::int64_t total = 0;
    std::int64_t bound = Ceiling;
    expect(in, "i:", i);
    expect(in, "koltsegLehetoseg:", total);

    while (i > 0) {
        ColumnCounts& col = p.columns[static_cast<std::size_t>(i)];
        const bool echoed = i <= M;  // with M = 0 column 1 is searched but not echoed
        int j = X[static_cast<std::size_t>(i)] + 1;
        expect(in, " j:", j);
        for (; j <= N; ++j, expect(in, " j:", j)) {
            ++col.tried;
            Reason reason = NoCostOrOverBound;
            bool passes = false;
            if (echoed) {
                std::int64_t c = cost[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
                reason = c == 0 ? NoCost : OverBound;
                passes = c != 0 && total + c <= bound;
            } else {
                std::int64_t v = 0;
                if (!peekLine(in)) throw TraceEnds{};
                passes = isLabelled(in, "  k:", v);
                if (!passes && !isLabelled(in, " j:", v))
                    refuse(in, quoted("  k:", 1) + " or " + quoted(" j:", j + 1));
            }
            if (passes) {
                int k = 1;
                expect(in, "  k:", k);
                while (k < i && X[static_cast<std::size_t>(k)] != j) expect(in, "  k:", ++k);
                if (k >= i) break;  // row j is free: it takes the column
                reason = Taken;
            }
            ++col.rejected[reason];
            if (t.rejected && drawing(t))
                addNode(t, i - 1,
                        "label=\"row " + std::to_string(j) + "\\n" + reasonText[reason] +
                            "\", style=dashed, color=firebrick, fontcolor=firebrick",
                        "style=dashed, color=firebrick");
        }

        if (j <= N) {  // step forward
            expect(in, "melyik: ", j);
            X[static_cast<std::size_t>(i)] = j;
            std::int64_t after =
                echoed ? total + cost[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] : 0;
            if (echoed) expect(in, "koltsegLehetoseg:", after);
            else after = expectAny(in, "koltsegLehetoseg:");
            colCost[static_cast<std::size_t>(i)] = after - total;
            total = after;
            ++col.forward;
            if (drawing(t) && addNode(t, i - 1,
                                "label=\"column " + std::to_string(i) + ": row " +
                                    std::to_string(j) + "\\ncost " + std::to_string(total) + "\""))
                t.path[static_cast<std::size_t>(i)] = t.nodes;
            expect(in, "i:", ++i);
        } else {  // step back
            expectWord(in, "vissza");
            ++col.back;
            if (drawing(t))
                addNode(t, i - 1,
                        "label=\"column " + std::to_string(i) +
                            ": no row\", shape=plaintext, fontcolor=gray40",
                        "style=dashed, color=gray60, arrowhead=tee");
            X[static_cast<std::size_t>(i)] = 0;
            expect(in, "i:", --i);
            total -= colCost[static_cast<std::size_t>(i)];
            expect(in, "koltsegLehetoseg:", total);
        }

        if (i > M && i > 0) {  // a complete assignment
            expect(in, "ITT", total);
            ++p.complete;
            const bool improves = total < bound;
            long long leaf = -1;
            if (drawing(t) && addNode(t, i - 1, "label=\"total " + std::to_string(total) + "\", shape=ellipse"))
                leaf = t.nodes;
            if (improves) {  // below the bound, so below the ceiling too
                bound = total;
                ++p.improvements;
                p.best = total;
                p.bestRows = X;
                t.bestLeaf = leaf;
            }
            expect(in, "i:", --i);
            total -= colCost[static_cast<std::size_t>(i)];
            expect(in, "koltsegLehetoseg:", total);
        }
    }
    p.finished = true;
    if (peekLine(in)) refuse(in, "the end of the trace after \"i:0\"");
}

std::string bestRowsText(const Profile& p) {
    std::string s;
    for (int c = 1; c <= p.m; ++c) s += (c > 1 ? " " : "") + std::to_string(p.bestRows[static_cast<std::size_t>(c)]);
    return s;
}

void writeProfile(const Profile& p, const Reader& in) {
    std::printf("trace lines           %ld\n", in.number);
    if (p.finished) std::printf("search                complete\n");
    else std::printf("search                cut: the trace stops at line %ld, before the search ended\n", in.number);
    std::printf("rows, columns         %d, %d\n\n", p.n, p.m);

    bool unknown = false;
    const int last = std::max(p.m, 1);
    for (int c = 1; c <= last; ++c) unknown |= p.columns[static_cast<std::size_t>(c)].rejected[NoCostOrOverBound] > 0;
    std::printf("column  candidates  no cost  over bound  taken%s  forward  back\n",
                unknown ? "  no cost or over bound" : "");
    ColumnCounts sum;
    auto row = [&](const char* name, const ColumnCounts& c) {
        std::printf("%6s  %10lld  %7lld  %10lld  %5lld", name, c.tried, c.rejected[NoCost],
                    c.rejected[OverBound], c.rejected[Taken]);
        if (unknown) std::printf("  %22lld", c.rejected[NoCostOrOverBound]);
        std::printf("  %7lld  %4lld\n", c.forward, c.back);
    };
    for (int c = 1; c <= last; ++c) {
        const ColumnCounts& col = p.columns[static_cast<std::size_t>(c)];
        row(std::to_string(c).c_str(), col);
        sum.tried += col.tried;
        for (int r = 0; r < Reasons; ++r) sum.rejected[r] += col.rejected[r];
        sum.forward += col.forward;
        sum.back += col.back;
    }
    row("all", sum);

    std::printf("\ncomplete assignments  %lld\n", p.complete);
    std::printf("improvements          %lld\n", p.improvements);
    if (p.best < Ceiling) {
        std::printf("best total            %lld\n", static_cast<long long>(p.best));
        std::printf("best rows             %s\n", bestRowsText(p).c_str());
    } else {
        std::printf("best total            none (-1)\n");
    }
}

void finishTree(const Profile& p, const Tree& t, const Reader& in) {
    if (!p.finished && !t.cut)
        std::printf("  end [label=\"the trace ends here\", shape=note, style=filled, "
                    "fillcolor=mistyrose];\n  n%lld -> end [style=dotted];\n",
                    t.path[static_cast<std::size_t>(std::max(p.column - 1, 0))]);
    if (t.bestLeaf >= 0)
        std::printf("  n%lld [style=filled, fillcolor=gold, penwidth=2, label=\"total %lld\\nbest\"];\n",
                    t.bestLeaf, static_cast<long long>(p.best));
    std::string label = p.best < Ceiling ? "best total " + std::to_string(p.best) + ", rows " + bestRowsText(p)
                                         : std::string("no assignment below 100000 (-1)");
    label += "\\ncomplete assignments: " + std::to_string(p.complete) +
             ", trace lines: " + std::to_string(in.number);
    if (t.cut) label += "\\ntree cut after " + std::to_string(t.maxNodes) + " nodes";
    if (!p.finished) label += "\\nthe trace stops at line " + std::to_string(in.number) + ", before the search ended";
    std::printf("  label=\"%s\";\n}\n", label.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Tree tree;
    for (int a = 1; a < argc; ++a) {
        std::string_view arg = argv[a];
        if (arg == "--help") {
            std::fputs(usage, stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        } else if (arg == "--dot") {
            tree.on = true;
        } else if (arg == "--rejected") {
            tree.rejected = true;
        } else if (arg == "--max-nodes" && a + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            long long n = std::strtoll(argv[++a], &end, 10);
            if (errno != 0 || *end != '\0' || end == argv[a] || n < 1)
                fail(std::string("--max-nodes needs a number of at least 1, not \"") + argv[a] + "\"", 2);
            tree.maxNodes = n;
        } else {
            fail("unknown option \"" + std::string(arg) + "\" (see --help)", 2);
        }
    }

    if (tree.on)
        std::printf("digraph search {\n  graph [fontname=\"Helvetica\", labelloc=b];\n"
                    "  node [shape=box, style=rounded, fontname=\"Helvetica\", fontsize=10];\n"
                    "  edge [arrowsize=0.6];\n  n0 [label=\"start\", shape=ellipse];\n");
    Reader in;
    Profile profile;
    try {
        replay(in, profile, tree);
    } catch (const TraceEnds&) {
        if (in.number == 0) refuse(in, "a trace of hozzarendeles, starting with \"Feloz\"");
    }
    if (std::ferror(stdin)) fail(std::string("cannot read standard input: ") + std::strerror(errno), 1);

    if (tree.on) finishTree(profile, tree, in);
    else writeProfile(profile, in);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        fail(std::string("cannot write standard output: ") + std::strerror(errno), 1);
    return 0;
}
