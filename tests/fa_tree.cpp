// hozzarendeles-fa against the traces of hozzarendeles: golden pictures and
// profile of the worked example, agreement with the program on random
// problems, cut traces and trees, and a table of texts that are not traces.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner.hpp"

namespace {

// Golden files made for this companion are in faDir, while the worked trace comes from the
// program's own cases.
const std::string faDir = std::string(HOZZA_SOURCE) + "/tests/fa/";
// Read once, while the file's globals are set up. The table of malformed texts further down edits
// this string during the same set-up, so this definition has to stay above it.
const std::string workedTrace = readFile(std::string(HOZZA_CASES) + "/worked.err");

// The trace goes in as the tool's input. With no arguments the tool writes its profile, which most
// tests here read through field().
Outcome fa(const std::string& trace, const std::vector<std::string>& args = {}) {
    return runTool(HOZZA_FA, args, trace);
}

// The value of a "key   value" line of the profile.
std::string field(const std::string& profile, const std::string& key) {
    // Takes the first line that begins with the key, so leading spaces count as part of it and a
    // key that is a prefix of an earlier line's would pick that line.
    std::istringstream lines(profile);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key, 0) == 0) {
            // Skips the padding after the key: "search                complete" gives "complete".
            // A line with nothing but spaces there gives "".
            std::size_t v = line.find_first_not_of(' ', key.size());
            return v == std::string::npos ? "" : line.substr(v);
        }
    // Not an empty string, so that a missing line differs from an empty value and a failed
    // comparison names the key.
    return "<no " + key + ">";
}

// An empty prefix matches every line, which is how the tests count a whole trace.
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

// A random problem as input text, costs 0..maxCost.
std::string randomProblem(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Costs up to 3 make many equal totals and zeros; with costs up to 60000 two can already pass
    // 100000, the ceiling of the search. Sizes of 0 and a row count of -1 are input the program
    // must answer too.
    const int n = pick(-1, 6), m = pick(0, 5), maxCost = pick(0, 1) ? 3 : 60000;
    std::string text = std::to_string(n) + " " + std::to_string(m) + "\n";
    for (int r = 1; r <= n; ++r) {
        std::string pairs;
        int count = 0;
        // With no columns the rows may still name column 1. Each column is listed about two times
        // in three, at most once and in increasing order.
        for (int c = 1; c <= std::max(m, 1); ++c)
            if (pick(0, 2) > 0) {
                pairs += " " + std::to_string(c) + " " + std::to_string(pick(0, maxCost));
                ++count;
            }
        // The count stands before its pairs, so the pairs are gathered first: costs 5 in column 1
        // and 0 in column 3 give "2 1 5 3 0".
        text += std::to_string(count) + pairs + "\n";
    }
    return text;
}

TEST(Fa, ProfileAgreesWithTheProgram) {
    // The fixed seed repeats the same problems in every run, and the failing input is printed with
    // each message.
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
        // Each row number is followed by a space, the last one too, but the profile's value has
        // none at its end. The rows stay empty when the total is -1 or there are no columns.
        if (!rows.empty() && rows.back() == ' ') rows.pop_back();
        if (total == "-1") {
            EXPECT_EQ(field(profile.out, "best total"), "none (-1)") << input;
        } else {
            EXPECT_EQ(field(profile.out, "best total"), total) << input;
            EXPECT_EQ(field(profile.out, "best rows"), rows) << input;
        }
        EXPECT_EQ(field(profile.out, "complete assignments"), std::to_string(countLines(run.err, "ITT")))
            << input;
        // The "all" row: candidates, the reasons, then steps forward and back.
        std::istringstream all(field(profile.out, "   all"));
        // Reading stops at the first thing that is not a number. The two step counts are taken
        // from the end of the row, so the number of reasons before them does not matter; the size
        // check ends the test before a short row is indexed.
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
    // A harmless call that only finds out whether dot can be started; runTool throws when it
    // cannot, and the test is then skipped, not failed.
    try {
        runTool("dot", {"-V"}, "");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "Graphviz's dot is not installed";
    }
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        const std::string trace = runProgram(randomProblem(rng)).err;
        // Two argument lists by two texts make four graphs a problem. The cut runs to the end of
        // the line that holds the middle: of "ab\ncd\nef\n", 9 characters, the search starts at 4,
        // finds the line end at 5 and keeps "ab\ncd\n".
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--dot"}, {"--dot", "--rejected", "--max-nodes", "5"}}) {
            // A trace stopped by hand ends after a whole line.
            for (const std::string& text : {trace, trace.substr(0, trace.find('\n', trace.size() / 2) + 1)}) {
                Outcome graph = fa(text, args);
                ASSERT_EQ(graph.status, 0) << graph.err;
                Outcome dot = runTool("dot", {"-Tsvg"}, graph.out);
                ASSERT_EQ(dot.status, 0) << graph.out << dot.err;
                // Graphviz can warn and still end with status 0, so its error output must be empty
                // as well.
                ASSERT_EQ(dot.err, "") << graph.out;
            }
        }
    }
}

TEST(Fa, CutTraceIsDrawnAndProfiledAsFarAsItGoes) {
    const std::string cut = workedTrace.substr(0, workedTrace.find("ITT7"));
    Outcome profile = fa(cut);
    EXPECT_EQ(profile.status, 0);
    EXPECT_EQ(field(profile.out, "search"),
              "cut: the trace stops at line 30, before the search ended");
    EXPECT_EQ(field(profile.out, "complete assignments"), "0");
    Outcome graph = fa(cut, {"--dot"});
    EXPECT_EQ(graph.status, 0);
    EXPECT_NE(graph.out.find("the trace ends here"), std::string::npos) << graph.out;
    EXPECT_NE(graph.out.find("n4 -> end"), std::string::npos) << graph.out;
}

TEST(Fa, NodeLimitCutsTheTreeVisibly) {
    Outcome graph = fa(workedTrace, {"--dot", "--max-nodes", "2"});
    EXPECT_EQ(graph.status, 0);
    // The doubled backslash looks for a backslash and an n in the output, the line break of a DOT
    // label, not for a real line end.
    EXPECT_NE(graph.out.find("tree cut here:\\nonly the first 2 nodes are drawn"), std::string::npos)
        << graph.out;
    EXPECT_EQ(graph.out.find("n3 ["), std::string::npos) << graph.out;
    EXPECT_NE(graph.out.find("tree cut after 2 nodes"), std::string::npos) << graph.out;
}

// One text to be refused. The name becomes part of the test's name, so it must be unique and made
// of letters and digits.
struct Malformed {
    const char* name;
    std::string trace;
    std::string message;  // after "hozzarendeles-fa: "
};

// GoogleTest finds this by the argument's type and prints the name in place of the raw bytes of
// the struct.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

// Changes the first occurrence only, in a copy. The text sought must occur: otherwise replace()
// throws, and for the table below that happens before any test runs.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

const Malformed malformed[] = {
    {"Empty", "", "line 0: expected a trace of hozzarendeles, starting with \"Feloz\", found the end of the input"},
    {"ForeignFirstLine", "hello\n", "line 1: expected \"Feloz\", found \"hello\""},
    {"EchoWithoutTabs", "Feloz\n0 0 0\n", "line 2: expected the table echo's row 0: zeros, each followed by a TAB, found \"0 0 0\""},
    {"EchoRowsOfUnequalWidth", replaced(workedTrace, "1\t4\t0\t\n", "1\t4\t\n"),
     "line 4: expected a row of the table echo with 3 values, found \"1\\x094\\x09\""},
    {"ProgramRefusedItsInput", "Feloz\nhozzarendeles: line 1: expected the number of rows\n",
     "line 2: expected the table echo's row 0: zeros, each followed by a TAB, found \"hozzarendeles: line 1: expected the number of rows\""},
    {"WrongRow", replaced(workedTrace, "melyik: 2", "melyik: 1"), "line 22: expected \"melyik: 2\", found \"melyik: 1\""},
    {"MissingColumnCheck", replaced(workedTrace, " j:1\n  k:1\n  k:2\n", " j:1\n  k:1\n"),
     "line 27: expected \"  k:2\", found \"melyik: 1\""},
    {"WrongRunningCost", replaced(workedTrace, "koltsegLehetoseg:7", "koltsegLehetoseg:8"),
     "line 29: expected \"koltsegLehetoseg:7\", found \"koltsegLehetoseg:8\""},
    {"LeadingZero", replaced(workedTrace, "ITT7", "ITT07"), "line 31: expected \"ITT7\", found \"ITT07\""},
    {"CrLfLine", replaced(workedTrace, "vissza\ni:0", "vissza\r\ni:0"), "line 40: expected \"vissza\", found \"vissza\\x0d\""},
    {"LinesAfterTheEnd", workedTrace + "7\n2 1 \n", "line 43: expected the end of the trace after \"i:0\", found \"7\""},
};

class FaRefuses : public testing::TestWithParam<Malformed> {};

TEST_P(FaRefuses, WithLineAndStatus1) {
    Outcome run = fa(GetParam().trace);
    EXPECT_EQ(run.status, 1);
    // Compares the whole error output, so one extra line of it would fail the test.
    EXPECT_EQ(run.err, "hozzarendeles-fa: " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Malformed, FaRefuses, testing::ValuesIn(malformed),
                         [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

}  // namespace
