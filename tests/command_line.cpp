// The command line as a filter's: the problem from a file or from standard
// input ("-"), many problems in one stream (--batch), results as JSON
// (--json), and the word on the terminal to a person typing a problem.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bad_inputs.hpp"
#include "runner.hpp"

namespace {

std::string casePath(const std::string& name, const std::string& extension) {
    return std::string(HOZZA_CASES) + "/" + name + extension;
}

// A file named, or "-" with the problem on standard input, is read as
// standard input is: the same result and the same trace, byte for byte.
TEST(Files, ReadAsStandardInput) {
    for (const std::string& name : caseNames()) {
        const std::string out = readFile(casePath(name, ".out")), err = readFile(casePath(name, ".err"));
        Outcome named = runTool(HOZZA_PROGRAM, {casePath(name, ".in")}, "");
        EXPECT_EQ(named.status, 0) << name;
        EXPECT_EQ(named.out, out) << name;
        EXPECT_EQ(named.err, err) << name;
        Outcome dash = runTool(HOZZA_PROGRAM, {"-q", "-"}, readFile(casePath(name, ".in")));
        EXPECT_EQ(dash.out, out) << name;
        EXPECT_EQ(dash.err, "") << name;
    }
    Outcome fa = runTool(HOZZA_FA, {casePath("worked", ".err")}, "");
    EXPECT_EQ(fa.status, 0) << fa.err;
    EXPECT_EQ(fa.out, runTool(HOZZA_FA, {"-"}, readFile(casePath("worked", ".err"))).out);
}

// A file that cannot be read: one line with its name and the reason,
// status 1, before anything else (no banner), for both programs.
TEST(Files, CannotBeReadSaidWithTheName) {
    const std::string missing = testing::TempDir() + "no-such-problem.txt";
    const struct {
        std::string program, file, message;
    } cases[] = {
        {HOZZA_PROGRAM, missing, "hozzarendeles: " + missing + ": cannot read the problem: No such file or directory"},
        {HOZZA_PROGRAM, HOZZA_CASES, "hozzarendeles: " HOZZA_CASES ": cannot read the problem: Is a directory"},
        {HOZZA_FA, missing, "hozzarendeles-fa: " + missing + ": cannot read it: No such file or directory"},
        {HOZZA_FA, HOZZA_CASES, "hozzarendeles-fa: " HOZZA_CASES ": cannot read it: Is a directory"},
    };
    for (const auto& c : cases) {
        Outcome run = runTool(c.program, {c.file}, "2 2\n2 1 5 2 3\n1 1 4\n");
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.message + "\n");
    }
}

// Every case in a batch of its own gives its result and the empty line
// that ends it; a case with numbers left after its problem gives more.
TEST(Batch, OneProblemAsAlone) {
    for (const std::string& name : caseNames()) {
        if (name == "intake_forms") continue;  // text after its problem, which a batch reads on into
        Outcome run = runTool(HOZZA_PROGRAM, {"--batch"}, readFile(casePath(name, ".in")));
        EXPECT_EQ(run.status, 0) << name << run.err;
        EXPECT_EQ(run.out, readFile(casePath(name, ".out")) + "\n") << name;
        EXPECT_EQ(run.err, "") << name;
    }
}

// Problems one after another, as cat joins their files, from a file or
// from standard input: each result in order; no trace.
TEST(Batch, ResultsInOrder) {
    const std::vector<std::string> names = {"worked", "ceiling", "more_columns_than_rows", "tie_keeps_first",
                                            "totals_past_32_bits", "no_columns_still_searches_column_1",
                                            "worked"};
    std::string input, want;
    for (const std::string& name : names) {
        input += readFile(casePath(name, ".in"));
        want += readFile(casePath(name, ".out")) + "\n";
    }
    Outcome run = runTool(HOZZA_PROGRAM, {"--batch"}, input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, want);
    EXPECT_EQ(run.err, "");
    Outcome named = runTool(HOZZA_PROGRAM, {"--batch", std::string(HOZZA_SOURCE) + "/examples/dense6.txt"}, "");
    EXPECT_EQ(named.out, runProgram(readFile(std::string(HOZZA_SOURCE) + "/examples/dense6.txt")).out + "\n");
}

// A refused problem is said with its number, first of all, and its
// result is the empty line alone; the status is 1.
TEST(Batch, RefusedProblemSaidWithItsNumber) {
    for (const badinput::BadInput& bad : badinput::badInputs) {
        if (bad.input.find_first_not_of(" \t\r\n") == std::string::npos) {
            // No problem at all: a batch of none.
            Outcome run = runTool(HOZZA_PROGRAM, {"--batch"}, bad.input);
            EXPECT_EQ(run.status, 0) << bad.name;
            EXPECT_EQ(run.out + run.err, "") << bad.name;
            continue;
        }
        Outcome run = runTool(HOZZA_PROGRAM, {"--batch"}, bad.input);
        EXPECT_EQ(run.status, 1) << bad.name;
        EXPECT_EQ(run.out.substr(0, 1), "\n") << bad.name;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), "hozzarendeles: problem 1: " + bad.message + "\n")
            << bad.name;
    }
}

// Where a refused problem can be read to its end (a number out of its
// range) the batch goes on with the next one; where it cannot (text), it
// stops, and says that the rest is not read.
TEST(Batch, GoesOnWhereTheNextProblemBegins) {
    const std::string worked = readFile(casePath("worked", ".in"));
    std::string rows21 = "21 1\n";
    for (int r = 1; r <= 21; ++r) rows21 += "1 1 " + std::to_string(r) + "\n";
    const struct {
        std::string problem, message;
    } inStep[] = {
        {"2 2\n2 1 5 25 3\n1 1 4\n", "line 2, row 1, pair 2: expected a column number (0 to 20), found 25"},
        {"1 21\n1 1 5\n", "line 1: expected the number of columns (0 to 20), found 21"},
        {rows21, "line 1: expected the number of rows (-2147483648 to 20), found 21"},
        {"1 1\n1 1 2147483648\n", "line 2, row 1, pair 1: expected the cost (-2147483648 to 2147483647), found "
                                  "2147483648"},
        {"2 1\n-2147483649\n1 1 5\n", "line 2, row 1: expected the row's pair count (-2147483648 to 2147483647), "
                                      "found -2147483649"},
        {"-99999999999 2\n", "line 1: expected the number of rows (-2147483648 to 20), found -99999999999"},
    };
    for (const auto& c : inStep) {
        Outcome run = runTool(HOZZA_PROGRAM, {"--batch"}, worked + c.problem + worked);
        EXPECT_EQ(run.status, 1) << c.problem;
        EXPECT_EQ(run.out, "7\n2 1 \n\n\n7\n2 1 \n\n") << c.problem;
        // Its lines counted in the whole stream, after the 3 of the first.
        std::string message = c.message;
        message.replace(5, message.find_first_of(":,") - 5, std::to_string(std::stoi(message.substr(5)) + 3));
        EXPECT_EQ(run.err, "hozzarendeles: problem 2: " + message + "\n") << c.problem;
    }
    Outcome lost = runTool(HOZZA_PROGRAM, {"--batch"}, worked + "2 2\n2 1 5 two 3\n1 1 4\n" + worked);
    EXPECT_EQ(lost.status, 1);
    EXPECT_EQ(lost.out, "7\n2 1 \n\n\n");
    EXPECT_EQ(lost.err,
              "hozzarendeles: problem 2: line 5, row 1, pair 2: expected a column number (0 to 20), found \"two\"\n"
              "hozzarendeles: the input after problem 2 is not read: where the next problem begins is not known\n");
}

// Why -1, in JSON: "none" where no assignment exists at all, "ceiling"
// where none is below the ceiling; the plain result and status stay.
TEST(Json, TellsTheKindsOfNone) {
    const std::map<std::string, std::string> wants = {
        {"worked", R"({"total": 7, "rows": [2, 1], "status": "found"})"},
        {"no_columns_still_searches_column_1", R"({"total": 4, "rows": [], "status": "found"})"},
        {"totals_past_32_bits", R"({"total": -4294967296, "rows": [1, 2], "status": "found"})"},
        {"ceiling_exact_is_no_result", R"({"total": null, "rows": [], "status": "ceiling"})"},
        {"bound_test_past_32_bits", R"({"total": null, "rows": [], "status": "ceiling"})"},
        {"more_columns_than_rows", R"({"total": null, "rows": [], "status": "none"})"},
        {"negative_rows", R"({"total": null, "rows": [], "status": "none"})"},
        {"no_rows", R"({"total": null, "rows": [], "status": "none"})"},
    };
    for (const auto& [name, want] : wants) {
        const std::string input = readFile(casePath(name, ".in"));
        Outcome run = runTool(HOZZA_PROGRAM, {"--json"}, input);
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.out, want + "\n") << name;
        // The trace is the run's as ever.
        EXPECT_EQ(run.err, readFile(casePath(name, ".err"))) << name;
        EXPECT_EQ(runProgram(input).status, 0) << name;
    }
}

// What jq makes of a batch's JSON: every line an object, in order, a
// refused problem's message whole.
TEST(Json, ReadByJq) {
    SKIP_WITHOUT("jq", "jq is not installed");
    const std::string input = readFile(casePath("worked", ".in")) + "2 1\n1 25 1\n0\n" +
                              readFile(casePath("ceiling_exact_is_no_result", ".in")) +
                              readFile(casePath("no_rows", ".in")) + "1 1\n1 1 \"x\\\n";
    Outcome run = runTool(HOZZA_PROGRAM, {"--batch", "--json"}, input);
    EXPECT_EQ(run.status, 1);
    Outcome jq = runTool("jq", {"-r", "[.status, .total, (.rows // [] | join(\" \")), .message // \"\"] | @tsv"},
                         run.out);
    EXPECT_EQ(jq.status, 0) << jq.err << run.out;
    EXPECT_EQ(jq.out,
              "found\t7\t2 1\t\n"
              "refused\t\t\tline 5, row 1, pair 1: expected a column number (0 to 20), found 25\n"
              "ceiling\t\t\t\n"
              "none\t\t\t\n"
              "refused\t\t\tline " + std::to_string(std::count(input.begin(), input.end(), '\n')) +
                  ", row 1, pair 1: expected the cost (-2147483648 to 2147483647), found \"\\\\x22x\\\\x5c\"\n")
        << run.out;
}

// Started with standard input and standard error on a terminal, the
// program says before anything else that it reads the problem from there
// and how to end it; with either elsewhere, it says nothing (the trace
// stays the run's, byte for byte, which Files.ReadAsStandardInput holds).
TEST(Terminal, SaysWhereTheProblemIsRead) {
    for (const bool batch : {false, true}) {
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        Pipe out;
        Child child{HOZZA_PROGRAM, {}, {slave, out.write, slave}};
        if (batch) child.args = {"--batch"};
        const pid_t pid = spawn(child);
        close(slave);
        out.closeWrite();
        // What the terminal shows up to the first line end.
        std::string shown;
        waitUntil("the first line on the terminal", [&] {
            char c = 0;
            pollfd p{master, POLLIN, 0};
            while (poll(&p, 1, 0) > 0 && read(master, &c, 1) == 1) {
                shown += c;
                if (c == '\n') return true;
            }
            return false;
        });
        const std::string want = batch ? "hozzarendeles: reading problems from the terminal, one after another: each "
                                         "is solved at the Enter after its last number; Ctrl-D at the start of a line "
                                         "ends the batch\r\n"
                                       : "hozzarendeles: reading the problem from the terminal: type N and M, then "
                                         "each row's pair count and pairs; it is solved at the Enter after its last "
                                         "number (Ctrl-D ends the input)\r\n";
        EXPECT_EQ(shown, want);
        const std::string typed = batch ? "2 2\n2 1 5 2 3\n1 1 4\n\x04" : "2 2\n2 1 5 2 3\n1 1 4\n";
        ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        EXPECT_EQ(readAll(out.read), batch ? "7\n2 1 \n\n" : "7\n2 1 \n");
        EXPECT_EQ(waitForExit(pid), 0);
        close(master);
    }
    // Standard error a terminal but the problem piped in: nothing said.
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    Pipe in, out;
    const pid_t pid = spawn(Child{HOZZA_PROGRAM, {}, {in.read, out.write, slave}});
    in.closeRead();
    out.closeWrite();
    close(slave);
    const std::string problem = readFile(casePath("worked", ".in"));
    ASSERT_EQ(write(in.write, problem.data(), problem.size()), static_cast<ssize_t>(problem.size()));
    in.closeWrite();
    EXPECT_EQ(readAll(out.read), "7\n2 1 \n");
    EXPECT_EQ(waitForExit(pid), 0);
    std::string shown;
    char buffer[4096];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(shown.rfind("Feloz\r\n", 0), 0u) << shown;
    close(master);
}

}  // namespace
