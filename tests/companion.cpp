// hozzarendeles-fa against the traces of hozzarendeles: golden pictures and
// profile of the worked example, agreement with the program on random
// problems, traces cut anywhere or interrupted, CR LF line ends, the size of
// the pictures, its options, and a table of texts that are not traces.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "problems.hpp"
#include "runner.hpp"

namespace {

const std::string faDir = std::string(HOZZA_SOURCE) + "/tests/fa/";
const std::string workedTrace = readFile(std::string(HOZZA_CASES) + "/worked.err");

Outcome fa(const std::string& trace, const std::vector<std::string>& args = {}) {
    return runTool(HOZZA_FA, args, trace);
}

// The value of a "key   value" line of the profile.
std::string field(const std::string& profile, const std::string& key) {
    std::istringstream lines(profile);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key, 0) == 0) {
            std::size_t v = line.find_first_not_of(' ', key.size());
            return v == std::string::npos ? "" : line.substr(v);
        }
    return "<no " + key + ">";
}

std::size_t countLines(const std::string& text, const std::string& prefix) {
    std::size_t n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(Fa, WorkedExampleGolden) {
    for (auto [args, file] : {std::pair<std::vector<std::string>, std::string>{{}, "worked.profile"},
                              {{"--dot"}, "worked.dot"},
                              {{"--dot", "--rejected"}, "worked-rejected.dot"}}) {
        Outcome run = fa(workedTrace, args);
        EXPECT_EQ(run.status, 0) << file << run.err;
        EXPECT_EQ(run.err, "") << file;
        EXPECT_EQ(run.out, readFile(faDir + file)) << file;
    }
}

// A trace saved with CR LF line ends reads as the same trace, and the
// profile says so; every output is the same as for the LF trace.
TEST(Fa, CrLfLineEndsAreRead) {
    std::string crlf;
    for (char c : workedTrace) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Outcome profile = fa(crlf, {});
    EXPECT_EQ(profile.status, 0) << profile.err;
    std::string expected = readFile(faDir + "worked.profile");
    expected.insert(expected.find('\n') + 1, "line ends             CR LF on 42 lines, read as LF\n");
    EXPECT_EQ(profile.out, expected);
    for (const char* mode : {"--dot", "--html"})
        EXPECT_EQ(fa(crlf, {mode}).out, fa(workedTrace, {mode}).out) << mode;
}

// The ways a user stops the companion politely while it waits for more of
// the trace: Ctrl-C (SIGINT to the whole pipeline), kill (SIGTERM), and
// timeout, which signals the child and then its whole process group, so
// that the signal comes twice.  timeout is made to act by SIGALRM, which is
// what its clock would send it.
struct StopCase {
    const char* name;
    std::vector<std::string> timeout;  // the timeout command before the companion, if any
    bool pipeline;                     // a cat before the companion, in one group, signalled as a whole
    int signal;                        // sent to timeout, the group or the companion
    int status;                        // the companion's, or timeout's
    const char* message;               // what it says on standard error
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase stopCases[] = {
    {"Interrupt", {}, false, SIGINT, 130, "interrupted (SIGINT)"},
    {"Terminate", {}, false, SIGTERM, 143, "terminated (SIGTERM)"},
    {"CtrlCInAPipeline", {}, true, SIGINT, 130, "interrupted (SIGINT)"},
    {"TimeoutWithInt", {"timeout", "-s", "INT", "600"}, false, SIGALRM, 124, "interrupted (SIGINT)"},
    {"TimeoutWithIntPreserved", {"timeout", "--preserve-status", "-s", "INT", "600"}, false, SIGALRM, 130,
     "interrupted (SIGINT)"},
    {"PlainTimeout", {"timeout", "600"}, false, SIGALRM, 124, "terminated (SIGTERM)"},
};

class Stopped : public testing::TestWithParam<StopCase> {};

struct StopOutcome {
    std::string out, err;
    int status = -1;
};

// Starts the companion as c says, writes part of a trace to it, and stops
// it once it has taken in all that was written and waits for more.  No
// clock: the pipes tell when what was written was taken in (FIONREAD), while
// their writer stays open, and the kernel when the companion sleeps reading
// its pipe.
//
// In the sanitizer build the companion's leak check is left out here: it
// stops every thread of the process with ptrace at exit, and timeout's second
// signal, sent to the whole group, can reach it then and leave the check
// waiting for ever (about once in a few hundred runs).  Every other
// companion test still checks for leaks; these test the signals.
StopOutcome stop(const StopCase& c, const std::vector<std::string>& mode, const std::string& part) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string before = asan ? asan : "";
    setenv("ASAN_OPTIONS", (before.empty() ? std::string() : before + ":").append("detect_leaks=0").c_str(), 1);
    struct Restore {
        const std::string& before;
        ~Restore() { setenv("ASAN_OPTIONS", before.c_str(), 1); }
    } restore{before};
    Pipe in, between, out, err;
    Child companion{HOZZA_FA, mode, {in.read, out.write, err.write}};
    if (!c.timeout.empty()) {
        companion.args = c.timeout;
        companion.args.push_back(HOZZA_FA);
        companion.args.insert(companion.args.end(), mode.begin(), mode.end());
        companion.program = companion.args.front();
        companion.args.erase(companion.args.begin());
    }
    pid_t cat = 0;
    if (c.pipeline) {
        cat = spawn({"cat", {}, {in.read, between.write, devNullFd}, 0});
        companion.fds[0] = between.read;
        companion.group = cat;
    }
    const pid_t pid = spawn(companion);
    out.closeWrite();
    err.closeWrite();
    between.closeWrite();
    if (part.empty()) {
        // The companion itself, under timeout its child.
        auto companionPid = [&] {
            const std::string p = std::to_string(pid);
            if (c.timeout.empty()) return p;
            std::istringstream children(readFile("/proc/" + p + "/task/" + p + "/children"));
            std::string child;
            children >> child;
            return child;
        };
        waitUntil("the companion to wait for its first line", [&] {
            const std::string p = companionPid();
            return !p.empty() && readFile("/proc/" + p + "/wchan").find("pipe") != std::string::npos;
        });
    } else {
        EXPECT_EQ(write(in.write, part.data(), part.size()), static_cast<ssize_t>(part.size()));
        // Through a cat, the trace must also have been written on and read.
        waitUntil("the trace to be taken in", [&] { return pendingIn(in.read) == 0; });
        if (c.pipeline) {
            const std::string written = "wchar: " + std::to_string(part.size()) + "\n";
            waitUntil("cat to pass the trace on", [&] {
                return readFile("/proc/" + std::to_string(cat) + "/io").find(written) != std::string::npos;
            });
            waitUntil("the companion to take in the trace", [&] { return pendingIn(between.read) == 0; });
        }
    }
    // timeout acts on its clock's signal only once it knows its child: one
    // that comes before (a busy machine can hold timeout back while its
    // child starts and reads) ends timeout alone and leaves the companion
    // reading.  It waits in sigsuspend once it knows it.
    if (!c.timeout.empty())
        waitUntil("timeout to wait for the companion", [&] {
            return readFile("/proc/" + std::to_string(pid) + "/wchan").find("sigsuspend") != std::string::npos;
        });
    if (c.pipeline) killpg(cat, c.signal);
    else kill(pid, c.signal);
    StopOutcome stopped;
    stopped.out = readAll(out.read);
    stopped.status = waitForExit(pid);
    if (c.pipeline) waitForExit(cat);
    stopped.err = readAll(err.read);
    return stopped;
}

// What was read is shown as a cut trace, the companion says so, and the
// status is that of the signal.
TEST_P(Stopped, ShowsWhatWasRead) {
    const StopCase& c = GetParam();
    std::size_t end = 0;
    for (int line = 0; line < 20; ++line) end = workedTrace.find('\n', end) + 1;
    const std::string part = workedTrace.substr(0, end);
    for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"--dot"}}) {
        const StopOutcome run = stop(c, mode, part);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, std::string("hozzarendeles-fa: ") + c.message + ": shown as far as line 20, as a cut trace\n");
        EXPECT_EQ(run.out, fa(part, mode).out);
        EXPECT_NE(run.out.find("20"), std::string::npos) << run.out;
    }
}

// Stopped before the first line came, it has nothing to show, and says it
// was stopped, not that the text is no trace.
TEST_P(Stopped, BeforeTheFirstLineSaysSo) {
    const StopCase& c = GetParam();
    const StopOutcome run = stop(c, {}, "");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, std::string("hozzarendeles-fa: ") + c.message + " before the first line of the trace: nothing to show\n");
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Fa, Stopped, testing::ValuesIn(stopCases),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A read that fails is said to be one, not taken for the end of the trace.
TEST(Fa, ReadErrorIsSaidForWhatItIs) {
    const std::string start = "hozzarendeles-fa: line 1: expected a trace of hozzarendeles, starting with \"Feloz\", "
                              "found an error reading standard input (";
    for (auto [stream, reason] : {std::pair{Stream::Directory, "Is a directory"}, {Stream::Closed, "Bad file descriptor"}}) {
        Outcome run = runTool(HOZZA_FA, {}, "", {stream, Stream::Captured, Stream::Captured});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, start + reason + ")\n");
    }
}

// So is a read that fails once the whole trace is in: a terminal that
// hangs up (its other end closed) after the last line.
TEST(Fa, ReadErrorAfterTheWholeTraceIsSaid) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fcntl(master, F_SETFD, FD_CLOEXEC);  // the companion holds only its end
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    Pipe out, err;
    const pid_t pid = spawn(Child{HOZZA_FA, {}, {slave, out.write, err.write}});
    out.closeWrite();
    err.closeWrite();
    // Every byte of the trace read by the companion (counted from the
    // moment it waits for the first), then the hang-up.
    const std::string proc = "/proc/" + std::to_string(pid);
    const auto bytesRead = [&] {
        const std::string io = readFile(proc + "/io");
        return std::stoll(io.substr(io.find("rchar: ") + 7));
    };
    waitUntil("the companion to wait for the trace", [&] { return readFile(proc + "/wchan") == "wait_woken"; });
    const long long before = bytesRead();
    ASSERT_EQ(write(master, workedTrace.data(), workedTrace.size()), static_cast<ssize_t>(workedTrace.size()));
    waitUntil("the companion to read the trace", [&] {
        return bytesRead() == before + static_cast<long long>(workedTrace.size());
    });
    close(master);
    close(slave);
    EXPECT_EQ(readAll(out.read), "");
    EXPECT_EQ(readAll(err.read), "hozzarendeles-fa: line 43: expected the end of the trace after \"i:0\", found an error "
                                 "reading standard input (Input/output error)\n");
    EXPECT_EQ(waitForExit(pid), 1);
}

// With standard input, output or error closed, the files it opens take
// none of their numbers: the trace's file is read, the student's trace is
// not taken for the search's, and a write to standard output fails as it
// would.
TEST(Fa, ClosedStandardDescriptorsAreNotTheFilesItOpens) {
    const std::string trace = std::string(HOZZA_CASES) + "/worked.err";
    const Streams noInput{Stream::Closed, Stream::Captured, Stream::Captured};
    Outcome run = runTool(HOZZA_FA, {trace}, "", noInput);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, fa(workedTrace).out);
    run = runTool(HOZZA_FA, {"--compare", trace, trace}, "", noInput);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "the traces are the same: all 42 lines\n");
    run = runTool(HOZZA_FA, {"--compare", trace}, "", noInput);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "hozzarendeles-fa: standard input: cannot read it: Bad file descriptor\n");
    run = runTool(HOZZA_FA, {trace}, "", {Stream::Captured, Stream::Closed, Stream::Captured});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hozzarendeles-fa: cannot write standard output: Bad file descriptor\n");
    run = runTool(HOZZA_FA, {"--compare", trace, trace}, "", {Stream::Captured, Stream::Captured, Stream::Closed});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "the traces are the same: all 42 lines\n");
}

// Whatever it shows, a full device gets the reason and status 1.
TEST(Fa, FullDeviceIsAnError) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--dot"}, {"--html"}}) {
        Outcome run = runTool(HOZZA_FA, args, workedTrace, {Stream::Captured, Stream::DevFull, Stream::Captured});
        EXPECT_EQ(run.status, 1) << args.size();
        EXPECT_EQ(run.err, "hozzarendeles-fa: cannot write standard output: No space left on device\n");
    }
}

// Before the first complete assignment a cut trace has no best total yet;
// a finished search without one ends with -1.  The graph's caption says the
// same: a cut trace has a best so far, never a final answer.
TEST(Fa, CutTraceHasABestSoFarOnly) {
    const std::string beforeFirst = workedTrace.substr(0, workedTrace.find("ITT7"));
    const std::string afterFirst = workedTrace.substr(0, workedTrace.find("i:2", workedTrace.find("ITT7")));
    Outcome cut = fa(beforeFirst, {});
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_NE(cut.out.find("best total            none yet\n"), std::string::npos) << cut.out;
    const std::string noRows = readFile(std::string(HOZZA_CASES) + "/no_rows.err");
    Outcome none = fa(noRows, {});
    EXPECT_NE(none.out.find("best total            none (-1): no assignment exists\n"), std::string::npos) << none.out;
    const std::string stops = "the trace stops at line ";
    const struct {
        std::string trace;
        std::vector<std::string> args;
        std::string caption;
    } captions[] = {
        {beforeFirst, {"--dot"}, stops + "30, before the search ended\\nbest so far: none yet\\n"},
        {afterFirst, {"--dot"}, stops + "31, before the search ended\\nbest so far: total 7, rows 2 1\\n"},
        {workedTrace, {"--dot"}, "label=\"best total 7, rows 2 1\\n"},
        {workedTrace, {"--dot", "--max-nodes=2"}, "label=\"best total 7, rows 2 1 (not in the picture)\\n"},
        {noRows, {"--dot"}, "label=\"no assignment below 100000 (-1)\\n"},
    };
    for (const auto& c : captions) {
        Outcome graph = fa(c.trace, c.args);
        EXPECT_EQ(graph.status, 0) << graph.err;
        EXPECT_NE(graph.out.find(c.caption), std::string::npos) << c.caption << "\n" << graph.out;
        EXPECT_EQ(graph.out.find("(-1)") != std::string::npos, c.trace == noRows) << graph.out;
    }
}

// A finished search that a negative cost let miss a cheaper assignment:
// the profile and the graph say so in one line, as the page does; a search
// that missed nothing, or a trace that stops before the end, says nothing of
// it.
TEST(Fa, MissedCheapestIsSaid) {
    const std::string missed = readFile(std::string(HOZZA_CASES) + "/negative_cost_misses_cheaper.err");
    const std::string cut = missed.substr(0, missed.find("ITT10"));
    const std::string line = "total 6, rows 3 1, which the search's cut missed";
    EXPECT_NE(fa(missed, {}).out.find("cheapest              " + line + ": "), std::string::npos);
    EXPECT_NE(fa(missed, {"--dot"}).out.find("\\nthe cheapest assignment: " + line + ":\\n"), std::string::npos);
    for (const std::string& trace : {workedTrace, cut})
        for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--dot"}})
            EXPECT_EQ(fa(trace, args).out.find("cheapest"), std::string::npos);
}

// A small random problem as input text, its trace quick to write: ties or
// large costs, up to 6 x 6, now and then with N = -1 or M = 0.
std::string randomProblem(std::mt19937& rng) {
    const problems::Kind& kind = problems::kinds[std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? 0 : 2];
    return problems::inputOf(problems::randomProblem(rng, kind, 6, true));
}

TEST(Fa, ProfileAgreesWithTheProgram) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const std::string input = randomProblem(rng);
        Outcome run = runProgram(input);
        ASSERT_EQ(run.status, 0) << input;
        Outcome profile = fa(run.err);
        ASSERT_EQ(profile.status, 0) << input << profile.err;
        EXPECT_EQ(field(profile.out, "search"), "complete") << input;

        std::istringstream result(run.out);
        std::string total, rows;
        std::getline(result, total);
        std::getline(result, rows);
        if (!rows.empty() && rows.back() == ' ') rows.pop_back();
        if (total == "-1") {
            // Why there is none, as the program's --json tells it.
            const std::string status = runTool(HOZZA_PROGRAM, {"--json", "-q"}, input).out;
            const std::string why = status.find("\"status\": \"none\"") != std::string::npos ? ": no assignment exists"
                                    : status.find("\"status\": \"ceiling\"") != std::string::npos
                                        ? ": none below the ceiling of 100000"
                                        : "(the program says " + status + ")";
            // Where the echo shows no column, the costs of the column the
            // search still gives a row are not in the trace.
            int n = 0, m = 0;
            std::istringstream(input) >> n >> m;
            EXPECT_EQ(field(profile.out, "best total"), "none (-1)" + (m < 1 && n > 0 ? "" : why)) << input;
        } else {
            EXPECT_EQ(field(profile.out, "best total"), total) << input;
            EXPECT_EQ(field(profile.out, "best rows"), rows) << input;
        }
        EXPECT_EQ(field(profile.out, "complete assignments"), std::to_string(countLines(run.err, "ITT")))
            << input;
        // The "all" row: candidates, the reasons, then steps forward and back.
        std::istringstream all(field(profile.out, "   all"));
        std::vector<long long> counts;
        for (long long v; all >> v;) counts.push_back(v);
        ASSERT_GE(counts.size(), 6u) << profile.out;
        EXPECT_EQ(counts[counts.size() - 2], static_cast<long long>(countLines(run.err, "melyik: ")))
            << input;
        EXPECT_EQ(counts.back(), static_cast<long long>(countLines(run.err, "vissza"))) << input;
        EXPECT_EQ(field(profile.out, "trace lines"), std::to_string(countLines(run.err, ""))) << input;
    }
}

// Graphviz must accept every graph: whole, with the rejected rows, cut by the
// node limit, and of a trace that stops early.
TEST(Fa, DotAcceptsEveryGraph) {
    SKIP_WITHOUT("dot", "Graphviz's dot is not installed");
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        const std::string trace = runProgram(randomProblem(rng)).err;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--dot"}, {"--dot", "--rejected", "--max-nodes", "5"}}) {
            // A trace stopped by hand ends after a whole line.
            for (const std::string& text : {trace, trace.substr(0, trace.find('\n', trace.size() / 2) + 1)}) {
                Outcome graph = fa(text, args);
                ASSERT_EQ(graph.status, 0) << graph.err;
                Outcome dot = runTool("dot", {"-Tsvg"}, graph.out);
                ASSERT_EQ(dot.status, 0) << graph.out << dot.err;
                ASSERT_EQ(dot.err, "") << graph.out;
            }
        }
    }
}

// A trace cut after any byte is shown as far as its last whole line: inside
// the table echo (lines 2 to 5 of the worked example) it says so.
TEST(Fa, TraceCutAnywhereIsShownAsFarAsItsLastWholeLine) {
    for (std::size_t bytes = std::string("Feloz\n").size(); bytes < workedTrace.size(); ++bytes) {
        const std::string cut = workedTrace.substr(0, bytes);
        const long lines = static_cast<long>(std::count(cut.begin(), cut.end(), '\n'));
        const std::string where = "line " + std::to_string(lines);
        Outcome profile = fa(cut);
        ASSERT_EQ(profile.status, 0) << bytes << profile.err;
        EXPECT_EQ(field(profile.out, "trace lines"), std::to_string(lines)) << bytes;
        EXPECT_EQ(field(profile.out, "search"),
                  lines < 5 ? "cut: the trace stops inside the table echo, at " + where
                            : "cut: the trace stops at " + where + ", before the search ended")
            << bytes;
        Outcome graph = fa(cut, {"--dot", "--rejected"});
        ASSERT_EQ(graph.status, 0) << bytes << graph.err;
        EXPECT_NE(graph.out.find(lines < 5 ? "the trace stops inside the table echo" : "the trace ends here"),
                  std::string::npos)
            << bytes << graph.out;
    }
    Outcome graph = fa(workedTrace.substr(0, workedTrace.find("ITT7")), {"--dot"});
    EXPECT_NE(graph.out.find("n4 -> end"), std::string::npos) << graph.out;
}

// The steps of the page's data, a letter and its number each: "FE0E1".
std::vector<std::string> stepsOf(const std::string& data) {
    const std::size_t from = data.find("\"steps\":\"") + 9;
    std::vector<std::string> steps;
    for (std::size_t at = from; at < data.size() && data[at] != '"';) {
        std::size_t end = at + 1;
        while (end < data.size() && (data[end] == '-' || (data[end] >= '0' && data[end] <= '9'))) ++end;
        steps.push_back(data.substr(at, end - at));
        at = end;
    }
    return steps;
}

// A trace cut after any line is told line for line as the whole trace is,
// up to where it stops: the same step for each line, a row's fate (its
// letter) too where the trace stops within the "  k:" lines that decide it.
TEST(Fa, TraceCutAfterAnyLineIsToldAsTheWholeTraceIsUpToThere) {
    const std::string taken = runTool(HOZZA_PROGRAM, {}, "3 3\n3 1 1 2 1 3 1\n3 1 1 2 1 3 1\n3 1 1 2 1 3 1\n").err;
    for (const std::string& trace : {workedTrace, taken}) {
        const std::vector<std::string> whole = stepsOf(fa(trace, {"--page-data", "--no-bounds"}).out);
        for (std::size_t end = trace.find('\n'), lines = 1; end != std::string::npos; end = trace.find('\n', end + 1), ++lines) {
            const Outcome cut = fa(trace.substr(0, end + 1), {"--page-data", "--no-bounds"});
            ASSERT_EQ(cut.status, 0) << lines << cut.err;
            const std::vector<std::string> steps = stepsOf(cut.out);
            ASSERT_EQ(steps.size(), lines) << cut.out;
            EXPECT_TRUE(std::equal(steps.begin(), steps.end(), whole.begin())) << "cut after line " << lines << ": " << cut.out;
        }
    }
}

// The columns of the profile stay aligned whatever the counts: this 20 x 5
// problem with costs 1..3 steps back more than 10000 times, and turns more
// than 100000 rows down on the bound.
TEST(Fa, ProfileColumnsStayAligned) {
    Outcome profile = fa(runProgram(readFile(faDir + "ties-20x5.in")).err);
    ASSERT_EQ(profile.status, 0) << profile.err;
    std::istringstream lines(profile.out);
    std::vector<std::string> table;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("column", 0) == 0 || (!table.empty() && !line.empty() && table.size() < 7))
            table.push_back(line);
    ASSERT_EQ(table.size(), 7u) << profile.out;  // header, 5 columns, all
    EXPECT_NE(table.back().find("  12130"), std::string::npos) << profile.out;   // steps back
    EXPECT_NE(table.back().find("  207802"), std::string::npos) << profile.out;  // over the bound
    for (const std::string& line : table) {
        EXPECT_EQ(line.size(), table[0].size()) << profile.out;
        // Every field ends where its header ends, before two spaces.
        const std::string& header = table[0];
        for (std::size_t at = 1; at + 1 < header.size(); ++at)
            if (header[at - 1] != ' ' && header[at] == ' ' && header[at + 1] == ' ') {
                EXPECT_NE(line[at - 1], ' ') << line << "\n" << profile.out;
            }
    }
}

// The width and height of a PNG image, from its header.
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    auto at = [&](std::size_t i) {
        unsigned v = 0;
        for (std::size_t b = 0; b < 4; ++b) v = v << 8 | static_cast<unsigned char>(png[i + b]);
        return v;
    };
    return {at(16), at(20)};
}

// With default options every picture fits in 3000 x 3000 pixels at dot's
// default resolution, however large the search: deep (20 columns), wide
// (20 rows for 2 columns) or both (a 7 x 7 full enumeration).
TEST(Fa, DefaultPictureFitsIn3000Pixels) {
    SKIP_WITHOUT("dot", "Graphviz's dot is not installed");
    auto full = [](int n, int m) {
        std::string text = std::to_string(n) + " " + std::to_string(m) + "\n";
        for (int r = 1; r <= n; ++r) {
            text += std::to_string(m);
            for (int c = 1; c <= m; ++c) text += " " + std::to_string(c) + " 1";
            text += "\n";
        }
        return text;
    };
    // 20 x 20 never ends traced: its first 3 MB, as a file that stops
    // growing there keeps them, are drawn as a cut trace.
    Streams capped;
    capped.fileSizeLimit = 3000000;
    for (const std::string& trace : {runProgram(full(7, 7)).err, runProgram(full(20, 2)).err,
                                     runProgram(full(20, 20), capped).err}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--dot"}, {"--dot", "--rejected"}}) {
            Outcome graph = fa(trace, args);
            ASSERT_EQ(graph.status, 0) << graph.err;
            Outcome png = runTool("dot", {"-Tpng"}, graph.out);
            ASSERT_EQ(png.status, 0) << png.err;
            const auto [width, height] = pngSize(png.out);
            EXPECT_GT(width, 0u);
            EXPECT_LE(width, 3000u) << args.size();
            EXPECT_LE(height, 3000u) << args.size();
        }
    }
}

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;  // after "hozzarendeles-fa: "
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

const OptionCase badOptions[] = {
    {"MaxNodesWithoutValue", {"--dot", "--max-nodes"}, "--max-nodes needs a value"},
    {"MaxNodesNotANumber", {"--dot", "--max-nodes", "ten"}, "--max-nodes needs a number of at least 1, not \"ten\""},
    {"MaxNodesZero", {"--dot", "--max-nodes=0"}, "--max-nodes needs a number of at least 1, not \"0\""},
    {"RejectedWithoutDot", {"--rejected"}, "--rejected goes with --dot only"},
    {"MaxNodesWithoutDot", {"--max-nodes", "5"}, "--max-nodes goes with --dot only"},
    {"MaxLinesWithoutHtml", {"--dot", "--max-lines=5"}, "--max-lines goes with --html or --page-data only"},
    {"DotAndHtml", {"--dot", "--html"}, "--dot and --html cannot go together"},
    {"HtmlAndPageData", {"--page-data", "--html"}, "--html and --page-data cannot go together"},
    {"Unknown", {"--tree"}, "unknown option \"--tree\""},
    {"TwoTraceFiles", {"a.trace", "-"}, "a second trace file \"-\": one trace is read, from a file or standard input"},
};

class FaOptions : public testing::TestWithParam<OptionCase> {};

// A bad option is refused before anything is read: status 2, nothing on
// standard output.
TEST_P(FaOptions, Status2) {
    Outcome run = fa(workedTrace, GetParam().args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "hozzarendeles-fa: " + GetParam().message + " (see --help)\n");
}

INSTANTIATE_TEST_SUITE_P(Bad, FaOptions, testing::ValuesIn(badOptions),
                         [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(Fa, HelpListsTheExitStatuses) {
    Outcome help = fa("", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status: 0 shown; 1 "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("2 a bad option"), std::string::npos) << help.out;
}

TEST(Fa, NodeLimitCutsTheTreeVisibly) {
    Outcome graph = fa(workedTrace, {"--dot", "--max-nodes", "2"});
    EXPECT_EQ(graph.status, 0);
    EXPECT_EQ(fa(workedTrace, {"--dot", "--max-nodes=2"}).out, graph.out);
    EXPECT_NE(graph.out.find("tree cut here:\\nonly the first 2 nodes are drawn"), std::string::npos)
        << graph.out;
    EXPECT_EQ(graph.out.find("n3 ["), std::string::npos) << graph.out;
    EXPECT_NE(graph.out.find("tree cut after 2 nodes"), std::string::npos) << graph.out;
}

struct Malformed {
    const char* name;
    std::string trace;
    std::string message;  // after "hozzarendeles-fa: "
};

void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

const std::string recipe = "hozzarendeles < problem 2>&1 >/dev/null | hozzarendeles-fa";

const Malformed malformed[] = {
    {"Empty", "", "line 1: expected a trace of hozzarendeles, starting with \"Feloz\", found the end of the input"},
    {"OnlyPartOfTheFirstLine", "Felo", "line 1: expected a trace of hozzarendeles, starting with \"Feloz\", found the end of the input"},
    {"ForeignFirstLine", "hello\n", "line 1: expected \"Feloz\", found \"hello\""},
    {"EchoWithoutTabs", "Feloz\n0 0 0\n", "line 2: expected the table echo's row 0: zeros, each followed by a TAB, found \"0 0 0\""},
    {"EchoRowZeroNotZeros", replaced(workedTrace, "0\t0\t0\t\n", "0\t1\t0\t\n"),
     "line 2: expected the table echo's row 0: zeros, each followed by a TAB, found \"0\\x091\\x090\\x09\""},
    {"EchoRowsOfUnequalWidth", replaced(workedTrace, "1\t4\t0\t\n", "1\t4\t\n"),
     "line 4: expected a row of the table echo with 3 values, found \"1\\x094\\x09\""},
    {"ProgramRefusedItsInput", "Feloz\nhozzarendeles: line 3, row 2, pair 1: expected a column number (0 to 20), found 25\n",
     "the program refused its input: line 3, row 2, pair 1: expected a column number (0 to 20), found 25"},
    {"WrongRow", replaced(workedTrace, "melyik: 2", "melyik: 1"), "line 22: expected \"melyik: 2\", found \"melyik: 1\""},
    {"MissingColumnCheck", replaced(workedTrace, " j:1\n  k:1\n  k:2\n", " j:1\n  k:1\n"),
     "line 27: expected \"  k:2\", found \"melyik: 1\""},
    {"WrongRunningCost", replaced(workedTrace, "koltsegLehetoseg:7", "koltsegLehetoseg:8"),
     "line 29: expected \"koltsegLehetoseg:7\", found \"koltsegLehetoseg:8\""},
    {"LeadingZero", replaced(workedTrace, "ITT7", "ITT07"), "line 31: expected \"ITT7\", found \"ITT07\""},
    {"CrInsideALine", replaced(workedTrace, "vissza\ni:0", "vis\rsza\ni:0"), "line 40: expected \"vissza\", found \"vis\\x0dsza\""},
    {"LinesAfterTheEnd", workedTrace + "i:0\n", "line 43: expected the end of the trace after \"i:0\", found \"i:0\""},
    // Two likely mix-ups: the program's input or its result given instead of its trace.
    {"AProblemInstead", "2 2\n2 1 5 2 3\n1 1 4\n",
     "line 1: expected \"Feloz\", found \"2 2\": that looks like a problem, the program's input; the trace is "
     "what the program writes on standard error as it solves it: " + recipe},
    {"TheResultInstead", "7\n2 1 \n",
     "line 1: expected \"Feloz\", found \"7\": that is the program's result, its standard output; the trace is "
     "what it writes on standard error: " + recipe},
    {"NoResultInstead", "-1\n",
     "line 1: expected \"Feloz\", found \"-1\": that is the program's result, its standard output; the trace "
     "is what it writes on standard error: " + recipe},
    {"ResultMixedIn", workedTrace + "7\n2 1 \n",
     "line 43: expected the end of the trace after \"i:0\", found \"7\", the program's result: 2>&1 alone sends it "
     "down the pipe too; leave it out with hozzarendeles < problem 2>&1 >/dev/null | hozzarendeles-fa"},
};

class FaRefuses : public testing::TestWithParam<Malformed> {};

// Refused with the message, and nothing on standard output, whatever is asked.
TEST_P(FaRefuses, Status1) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--dot", "--rejected"}, {"--html"}}) {
        Outcome run = fa(GetParam().trace, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "") << args.size();
        EXPECT_EQ(run.err, "hozzarendeles-fa: " + GetParam().message + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Text, FaRefuses, testing::ValuesIn(malformed),
                         [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

}  // namespace
