// hozzarendeles-fa --compare: a student's trace, made wrong where students
// go wrong (the banner, the echo, each kind of step, the result), must be
// told apart from the search's at the right line, with what the search
// does there and why; given the problem instead of the trace, the same is
// said; and what cannot be read is said as such (status 2).

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "runner.hpp"

namespace {

// Makes copies of a right trace with a line changed, dropped or added, runs hozzarendeles-fa on
// them and holds its report and exit status to exact values. traceOf runs the program on a problem
// and takes its standard error as the reference, withLine spoils that, and compare puts the
// student's side in temporary files and sends the reference, or the problem itself, to standard
// input. Status 0 means the same, 1 a difference, 2 something that could not be used. The problems
// below are shared by the mutation table and the result cases, whose line numbers and costs follow
// from them, so changing a problem means working those out again.
const std::string workedProblem = "2 2\n2 1 5 2 3\n1 1 4\n";
const std::string workedTrace = readFile(std::string(HOZZA_CASES) + "/worked.err");
// Row 2 takes column 1 for 4 and row 1 takes column 2 for 3, so the total is 7. The space after
// the last row number is part of the result.
const std::string workedResult = "7\n2 1 \n";
// The bound cuts row 3 at column 1, once 10 is the best.
const std::string negativeProblem = "3 2\n2 1 5 2 -5\n1 2 5\n1 1 11\n";
// M = 0: column 1 is searched, but not echoed.
const std::string noColumnsProblem = "2 0\n1 1 7\n1 1 4\n";

// A file of the test's own, removed when this goes.
struct File {
    // Built from the process id and the name, so test processes running side by side do not share
    // a file. Two objects alive at once in one process need different names, or the second would
    // overwrite the first and either destructor would remove the file of both.
    std::string path;
    File(const std::string& name, const std::string& text)
        : path(testing::TempDir() + "hozzarendeles-compare-" + std::to_string(getpid()) + "-" + name) {
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before a tool is started on it. Binary mode keeps CR and LF exactly as given.
        std::ofstream(path, std::ios::binary) << text;
    }
    ~File() { std::remove(path.c_str()); }
    // A copy would hold the same path, and the first of the two to go would delete the file under
    // the other.
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

// The reference, a trace or a problem, goes to standard input and the student's trace to a file
// named after --compare. A null result leaves --result out, so the report then has no result part;
// an empty string would still be passed, as an empty file.
Outcome compare(const std::string& reference, const std::string& student, const std::string* result = nullptr) {
    File trace("trace", student);
    std::vector<std::string> args{"--compare", trace.path};
    if (result == nullptr) return runTool(HOZZA_FA, args, reference);
    // Must outlive the run below: the tool opens it by path, and the destructor removes it when
    // this function returns.
    File out("result", *result);
    args.insert(args.end(), {"--result", out.path});
    return runTool(HOZZA_FA, args, reference);
}

// The program writes its trace on standard error and its result on standard output; only the trace
// is kept here.
std::string traceOf(const std::string& problem) { return runTool(HOZZA_PROGRAM, {}, problem).err; }

// text with its line number (from 1) replaced by with (no line at all when
// with is null); the line after the last is added.
std::string withLine(const std::string& text, int number, const char* with) {
    std::string out;
    int n = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        // The count takes in the LF, so a kept line is copied byte for byte.
        if (++n != number) out += text.substr(at, end + 1 - at);
        else if (with != nullptr) out += std::string(with) + "\n";
        at = end + 1;
    }
    // After the loop n is the number of lines, so for the 42 lines of the worked trace number 43
    // appends one. A number further on leaves the text unchanged.
    if (number == n + 1 && with != nullptr) out += std::string(with) + "\n";
    return out;
}

// One spoiled line and the report it must bring. As the lines before the spoiled one are
// untouched, matched is line - 1 in every entry of the table.
struct Mutation {
    const char* name;
    // Points at one of the constants above, which live as long as the program, so copying a
    // Mutation into the test parameters leaves it valid.
    const std::string* problem;
    int line;
    const char* with;      // what the student's trace has there instead
    const char* expected;  // the report's first line
    long matched;          // lines the same before it
};

// GoogleTest finds this by argument type and uses it to show the parameter; without it a failure
// would print the bytes of the struct.
void PrintTo(const Mutation& m, std::ostream* os) { *os << m.name; }

const Mutation mutations[] = {
    {"Banner", &workedProblem, 1, "feloz",
     "line 1: your program writes `feloz`; here the trace starts with the banner, and writes `Feloz`", 0},
    {"EchoWithoutTheLastTab", &workedProblem, 3, "2\t5\t3",
     "line 3: your program writes `2\\t5\\t3`; here the table echo gives row 1: its pair count, then its costs for "
     "columns 1 to 2 (0 where it has none), each followed by a TAB, and writes `2\\t5\\t3\\t`", 2},
    {"EchoWithoutRowZero", &workedProblem, 2, nullptr,
     "line 2: your program writes `2\\t5\\t3\\t`; here the table echo starts with row 0, all zeros: one for column "
     "0 and one for each of the 2 columns, each followed by a TAB, and writes `0\\t0\\t0\\t`", 1},
    {"RowAfterATakenRow", &workedProblem, 15, "melyik: 1",
     "line 15: your program writes `melyik: 1`; here row 1 is taken: column 1 holds it, so the search goes on to "
     "row 2, and writes ` j:2`", 14},
    {"RowAfterAnOverBoundRow", &negativeProblem, 32, "melyik: 3",
     "line 32: your program writes `melyik: 3`; here row 3's cost for column 1 would take the running cost to 0 + "
     "11 = 11, over the bound 10 (the best total so far), so the search goes on to row 4, one past the last: no "
     "row is left for column 1, and writes ` j:4`", 31},
    {"ScanResumedFromRowOne", &negativeProblem, 25, " j:1",
     "line 25: your program writes ` j:1`; here column 2 held row 2; the search looks for its next row, from row "
     "3, and writes ` j:3`", 24},
    {"CheckStopsEarly", &workedProblem, 27, "melyik: 1",
     "line 27: your program writes `melyik: 1`; here column 1 holds row 2, not row 1, so the check goes on to "
     "column 2, the current one: no earlier column holds row 1, and writes `  k:2`", 26},
    {"NoCheckAtColumnOne", &workedProblem, 9, nullptr,
     "line 9: your program writes `melyik: 1`; here row 1 has a cost for column 1 within the bound (0 + 5 = 5, not "
     "over 100000), so the search checks whether an earlier column holds it, from column 1 (column 1 has none "
     "before it, but the check still writes its first line), and writes `  k:1`", 8},
    {"WrongRow", &workedProblem, 22, "melyik: 1",
     "line 22: your program writes `melyik: 1`; here row 2 is free (the check reached column 1 itself), so it "
     "takes column 1, and writes `melyik: 2`", 21},
    {"RunningCostForward", &workedProblem, 29, "koltsegLehetoseg:8",
     "line 29: your program writes `koltsegLehetoseg:8`; here the search adds row 1's cost for column 2 to the "
     "running cost, 4 + 3 = 7, and writes `koltsegLehetoseg:7`", 28},
    {"RunningCostNotTakenOff", &workedProblem, 33, "koltsegLehetoseg:7",
     "line 33: your program writes `koltsegLehetoseg:7`; here the search takes row 1's cost for column 2 off the "
     "running cost, 7 - 3 = 4 (column 2 keeps row 1, and tries the rows after it), and writes "
     "`koltsegLehetoseg:4`", 32},
    {"RunningCostOfAColumnNotEchoed", &noColumnsProblem, 11, "koltsegLehetoseg:0",
     "line 11: your program writes `koltsegLehetoseg:0`; here the search adds row 1's cost for column 1 (which the "
     "echo leaves out, as M is 0) to the running cost, and writes `koltsegLehetoseg:7`", 10},
    {"NoVissza", &workedProblem, 17, nullptr,
     "line 17: your program writes `i:1`; here no row is left for column 2, so the search steps back, and writes "
     "`vissza`", 16},
    {"NoStepBackPastColumnOne", &workedProblem, 41, "vissza",
     "line 41: your program writes `vissza`; here the search steps back from column 1 to column 0: the search is "
     "over, and writes `i:0`", 40},
    {"IttWithASpace", &workedProblem, 31, "ITT 7",
     "line 31: your program writes `ITT 7`; here columns 1 to 2 all have a row: a complete assignment of total 7, "
     "below the ceiling (100000), so it becomes the best, and writes `ITT7`", 30},
    {"ResultInTheTrace", &workedProblem, 43, "7",
     "line 43: your program writes `7`; here the search's trace has ended (the search is back at column 0): that "
     "looks like the result, which belongs on standard output", 42},
    {"TraceStopsEarly", &workedProblem, 42, nullptr,
     "line 42: your trace ends; here at column 0 nothing is taken off (the search subtracts cell [0][0], which is "
     "0): the running cost stays 0, and writes `koltsegLehetoseg:0`", 41},
};

class Compare : public testing::TestWithParam<Mutation> {};

// Said at the line, with why, and the lines before it counted; the same
// when the problem is given instead of the trace.
TEST_P(Compare, SaysWhereAndWhy) {
    // The reference is made afresh by running the program, so the line numbers in the table are
    // checked against what it writes now.
    const Mutation& m = GetParam();
    const std::string reference = traceOf(*m.problem);
    const std::string student = withLine(reference, m.line, m.with);
    // The report words none, one and several differently, so the expected text has to follow suit.
    const std::string count = m.matched == 0   ? std::string("no line is the same before it")
                              : m.matched == 1 ? std::string("1 line is the same before it")
                                               : std::to_string(m.matched) + " lines are the same before it";
    // Both kinds of input are held to the same expected text, so a reason that could be given from
    // the trace alone, or from the problem alone, fails here.
    for (const std::string& input : {reference, *m.problem}) {
        Outcome run = compare(input, student);
        // A difference is an answer, not an error: it gives status 1 with the report on standard
        // output and nothing on standard error.
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, std::string(m.expected) + "\n" + count + "\n");
    }
}

// The name becomes part of the test's name, so each entry needs its own, made of letters and
// digits without spaces.
INSTANTIATE_TEST_SUITE_P(Mutated, Compare, testing::ValuesIn(mutations),
                         [](const testing::TestParamInfo<Mutation>& info) { return std::string(info.param.name); });

// The line ends: what the program writes, byte for byte, is the trace.
TEST(CompareLineEnds, CrLfAndAMissingLastLfAreDifferences) {
    std::string crlf;
    for (char c : workedTrace) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Outcome run = compare(workedTrace, crlf);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "line 1: your program ends the line `Feloz` with CR LF; the search ends every line with LF "
                       "alone\nno line is the same before it\n");
    run = compare(workedTrace, workedTrace.substr(0, workedTrace.size() - 1));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "line 42: your program writes `koltsegLehetoseg:0` but does not end the line; the search ends "
                       "every line, the last too, with LF\n41 lines are the same before it\n");
}

// The same trace, and the result: the same, or told with where it comes from.
TEST(CompareResult, SameOrSaidWhy) {
    // The traces agree in every case, so status depends on the result alone; said is the report's
    // second line.
    struct Case {
        const char* name;
        std::string problem, result;
        int status;
        std::string said;
    };
    // Cheapest gives the true minimum, 11 - 5 = 6, which the search never reaches: it has 5 + 5 =
    // 10 by then, and 11 for row 3 is already over that. In Ceiling the cost 100000 is within the
    // bound but not below the ceiling, so no best is recorded and -1 is written. In NoColumns the
    // rows' line is empty but still there, so `4` alone lacks one LF.
    const Case cases[] = {
        {"Same", workedProblem, workedResult, 0, "result: the same"},
        {"NoSpaceAfterTheLastRow", workedProblem, "7\n2 1\n", 1,
         "result: your program writes `7` then `2 1` on standard output; the search writes `7` then `2 1 `: the "
         "first complete assignment of the lowest total, 7, is at line 31 (`ITT7`), and the rows of columns 1 to 2 "
         "follow, each with a space after it (only the spaces or the line ends differ: each row is followed by one "
         "space, each line by LF)"},
        {"Cheapest", negativeProblem, "6\n3 1 \n", 1,
         "result: your program writes `6` then `3 1 ` on standard output; the search writes `10` then `1 2 `: the "
         "first complete assignment of the lowest total, 10, is at line 22 (`ITT10`), and the rows of columns 1 to "
         "2 follow, each with a space after it"},
        {"Ceiling", "1 1\n1 1 100000\n", "100000\n1 \n", 1,
         "result: your program writes `100000` then `1 ` on standard output; the search writes `-1`: no complete "
         "assignment of the search came below the ceiling, 100000"},
        {"NoColumns", noColumnsProblem, "4\n", 1,
         "result: your program writes `4` on standard output; the search writes `4` then ``: the first complete "
         "assignment of the lowest total, 4, is at line 21 (`ITT4`), and the line of rows is empty, as M is 0 (only "
         "the spaces or the line ends differ: each row is followed by one space, each line by LF)"},
    };
    for (const Case& c : cases) {
        const std::string reference = traceOf(c.problem);
        // Every line ends with LF, so counting them gives the number of lines.
        const long lines = static_cast<long>(std::count(reference.begin(), reference.end(), '\n'));
        for (const std::string& input : {reference, c.problem}) {
            // The reference is passed as the student's trace too, which leaves the result as the
            // one thing that can differ.
            Outcome run = compare(input, reference, &c.result);
            EXPECT_EQ(run.status, c.status) << c.name << run.err;
            EXPECT_EQ(run.out, "the traces are the same: all " + std::to_string(lines) + " lines\n" + c.said + "\n")
                << c.name;
        }
    }
    // After a difference the result is still compared.
    Outcome run = compare(workedTrace, withLine(workedTrace, 1, "feloz"), &workedResult);
    // The status stays 1 because of the trace, even though the result agrees.
    EXPECT_EQ(run.status, 1);
    // Starts at the result part, as the difference in the trace has its own tests. If that part
    // were absent, find would return npos and substr would throw, which fails the test.
    EXPECT_EQ(run.out.substr(run.out.find("result:")), "result: the same\n");
}

// Given the problem, the search's trace is read only as far as the first
// difference, and the result is the program's: a dense 20 x 20, whose trace
// would never end, is compared at once.
TEST(CompareResult, ProblemWhoseTraceNeverEnds) {
    const std::string problem = runTool(HOZZA_BENCH_GEN, {"dense", "20", "20", "7"}, "").out;
    File trace("trace", "Feloz\n0\n");
    File result("result", workedResult);
    // The last argument is the time limit; a tool that waited for the end of the trace would run
    // into it and set timedOut.
    const Outcome run = runTool(HOZZA_FA, {"--compare", trace.path, "--result", result.path}, problem, {}, patience);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 1) << run.err;
    // Skips the report's first line and checks the rest. With the trace left unread there is no
    // line number to give for the best total, so the report names the program's own result
    // instead.
    EXPECT_EQ(run.out.substr(run.out.find('\n') + 1),
              "1 line is the same before it\nresult: your program writes `7` then `2 1 ` on standard output; the "
              "search writes `198` then `18 4 10 6 7 9 5 20 14 16 12 17 8 11 19 13 2 3 15 1 `: that is the "
              "program's own result\n");
}

// Given the problem with a great deal after it, which the program does not
// read, the companion holds none of it: a pipe's is passed to the program
// a buffer at a time, a file is the program's to read where it stands;
// and of a student's result only as much is read as could be the search's.
TEST(CompareResult, MemoryStaysSmallWhateverTheInput) {
    File trace("trace", workedTrace), problem("problem", workedProblem);
    const long megabytes = 128;
    // The argument after the script becomes $0, so the problem's path is $1, the tool $2, the
    // trace $3 and the size $4. The shift turns 128 into 134217728 bytes, which tr makes spaces,
    // so what follows the problem is blank. The status is that of the last command in the pipe,
    // the tool.
    Outcome run = runTool("sh", {"-c", "{ cat \"$1\"; head -c $(($4 << 20)) /dev/zero | tr '\\0' ' '; } | \"$2\" --compare \"$3\"",
                                 "sh", problem.path, HOZZA_FA, trace.path, std::to_string(megabytes)}, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "the traces are the same: all 42 lines\n");
    // The limit is half of what was sent, 65536 kilobytes for 128 megabytes, so a tool that kept
    // the input in memory would go over it.
    EXPECT_LT(run.peakKilobytes, megabytes / 2 * 1024);
    // Lengthens the file to 128 megabytes; the added part reads as zero bytes. It is an ASSERT
    // because with the file still small the memory check below would prove nothing.
    ASSERT_EQ(truncate(problem.path.c_str(), megabytes << 20), 0);
    // Here the problem is named as an argument and standard input is empty, unlike the pipe above.
    run = runTool(HOZZA_FA, {"--compare", trace.path, problem.path}, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "the traces are the same: all 42 lines\n");
    EXPECT_LT(run.peakKilobytes, megabytes / 2 * 1024);
    std::string lines;
    // Gives 1000000 bytes after a right result, far more than the 4096 that the report quotes
    // from.
    for (int k = 0; k < 500000; ++k) lines += "x\n";
    File result("result", workedResult + lines);
    run = runTool(HOZZA_FA, {"--compare", trace.path, "--result", result.path}, workedTrace);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string said = run.out.substr(run.out.find("result: "));
    // Cuts the report before the first quoted `x`, so the test does not depend on how many of them
    // are quoted.
    EXPECT_EQ(said.substr(0, said.find(" then `x`")), "result: your program writes `7` then `2 1 `") << said;
    // Searches from the end to pass over the quoted lines and land on the search's half of the
    // sentence.
    EXPECT_EQ(said.substr(said.rfind(" on standard output; the search")),
              " on standard output; the search writes `7` then `2 1 `: the first complete assignment of the lowest total, "
              "7, is at line 31 (`ITT7`), and the rows of columns 1 to 2 follow, each with a space after it (your program "
              "writes more than 4096 bytes on standard output: only the first are quoted)\n");
    EXPECT_LT(run.peakKilobytes, megabytes / 2 * 1024);
}

// Status 2, with one line that says what could not be read.
TEST(CompareUnreadable, Status2) {
    Outcome run = runTool(HOZZA_FA, {"--compare", "/nonexistent/trace"}, workedTrace);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "hozzarendeles-fa: --compare /nonexistent/trace: cannot read it: No such file or directory\n");
    // A whole, right trace, so that in each case below the fault lies in the options or in
    // standard input.
    File student("student", workedTrace);
    struct Case {
        // Added after --compare and the student's path.
        std::vector<std::string> args;
        std::string input, message;
    };
    const Case cases[] = {
        {{"--result", "/nonexistent/result"}, workedTrace,
         "--result /nonexistent/result: cannot read it: No such file or directory"},
        {{}, "", "standard input is empty: expected the search's trace, or the problem"},
        {{}, "Fxx\n", "standard input: line 1: expected \"Feloz\", found \"Fxx\""},
        {{}, workedTrace.substr(0, workedTrace.find("ITT")),
         "standard input: the search's trace stops after line 30, before the search ends: compare with a whole "
         "trace"},
        {{}, "2 2\n2 1 5 25 3\n1 1 4\n",
         "standard input: the program refused its input: line 2, row 1, pair 2: expected a column number (0 to "
         "20), found 25"},
        {{"--dot"}, workedTrace, "--compare goes with --result only (see --help)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--compare", student.path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run = runTool(HOZZA_FA, args, c.input);
        EXPECT_EQ(run.status, 2) << c.message;
        // With status 2 no part of a report may appear on standard output, even when the trouble
        // shows up late in the input.
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_EQ(run.err, "hozzarendeles-fa: " + c.message + "\n");
    }
    // The path can be read, so the refusal is about the option standing without --compare.
    run = runTool(HOZZA_FA, {"--result", student.path}, workedTrace);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "hozzarendeles-fa: --result goes with --compare only (see --help)\n");
}

}  // namespace
