// The command line as a filter's: the problem from a file or from standard
// input ("-"), many problems in one stream (--batch), results as JSON
// (--json), and the word on the terminal to a person typing a problem.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bad_inputs.hpp"
#include "runner.hpp"

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string casePath(const std::string& name, const std::string& extension) {
    return std::string(HOZZA_CASES) + "/" + name + extension;
}

// A refusal of a batch, whose message gives the line in the problem beside
// the line in the stream: "line 5, ..." of a problem that begins on line 4
// becomes "line 5 (line 2 of the problem), ...".
std::string inProblem(const std::string& message, long start) {
    const std::size_t end = message.find_first_of(":,");
    const long line = std::stol(message.substr(5, end - 5));
    return message.substr(0, end) + " (line " + std::to_string(line - start + 1) + " of the problem)" +
           message.substr(end);
}

// The line where the first problem of input begins: its first character
// that is not whitespace (after a byte order mark).
long firstLine(const std::string& input) {
    const std::size_t from = input.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    const std::size_t first = input.find_first_not_of(" \t\r\n\v\f", from);
    return 1 + static_cast<long>(std::count(input.begin(), input.begin() + static_cast<long>(first), '\n'));
}

// The text as a JSON string's contents, as the records write messages.
std::string jsonEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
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

// After "--" every argument is a file, whatever it begins with: "-q" and
// "--json" are files there, read as a file named without "--" is; "-"
// stays standard input.
TEST(Files, AfterTwoDashesEveryArgumentIsAFile) {
    const std::string dir = testing::TempDir() + "dashes/";
    mkdir(dir.c_str(), 0700);
    const std::string worked = readFile(casePath("worked", ".in"));
    writeFile(dir + "-q", worked);
    writeFile(dir + "--json", "1 1\n1 1 9\n");
    auto inDir = [&](const std::vector<std::string>& args, const std::string& input) {
        std::vector<std::string> line = {"-c", "cd \"$0\" && exec \"$@\"", dir, HOZZA_PROGRAM};
        line.insert(line.end(), args.begin(), args.end());
        return runTool("sh", line, input);
    };
    Outcome one = inDir({"--", "-q"}, "");
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, readFile(casePath("worked", ".out")));
    EXPECT_EQ(one.err, readFile(casePath("worked", ".err")));
    Outcome batch = inDir({"--batch", "-q", "--", "-q", "--json", "-"}, worked);
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(batch.out, "7\n2 1 \n\n9\n1 \n\n7\n2 1 \n\n");
    // Before "--" they are options, as ever.
    EXPECT_EQ(inDir({"-q", "--json", "-"}, worked).out, "{\"total\": 7, \"rows\": [2, 1], \"status\": \"found\"}\n");
    Outcome second = inDir({"--", "-q", "--json"}, "");
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err,
              "hozzarendeles: a second file \"--json\" (one problem file is read, or standard input; see "
              "hozzarendeles --help)\n");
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

// A refused problem is said with its number and its line in the problem,
// first of all, and its result is the empty line alone (with --json, its
// record: number, line and the same message); the status is 1.
TEST(Batch, RefusedProblemSaidWithItsNumber) {
    for (const badinput::BadInput& bad : badinput::badInputs) {
        if (bad.input.find_first_not_of(" \t\r\n") == std::string::npos) {
            // No problem at all: a batch of none.
            Outcome run = runTool(HOZZA_PROGRAM, {"--batch"}, bad.input);
            EXPECT_EQ(run.status, 0) << bad.name;
            EXPECT_EQ(run.out + run.err, "") << bad.name;
            continue;
        }
        const std::string message = inProblem(bad.message, firstLine(bad.input));
        Outcome run = runTool(HOZZA_PROGRAM, {"--batch"}, bad.input);
        EXPECT_EQ(run.status, 1) << bad.name;
        EXPECT_EQ(run.out.substr(0, 1), "\n") << bad.name;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), "hozzarendeles: problem 1: " + message + "\n")
            << bad.name;
        Outcome json = runTool(HOZZA_PROGRAM, {"--batch", "--json"}, bad.input);
        EXPECT_EQ(json.err, run.err) << bad.name;
        EXPECT_EQ(json.out.substr(0, json.out.find('\n') + 1),
                  "{\"problem\": 1, \"status\": \"refused\", \"line\": " + bad.message.substr(5, bad.message.find_first_of(":,") - 5) +
                      ", \"message\": \"" + jsonEscaped(message) + "\"}\n")
            << bad.name;
    }
}

// --json on one problem refused: the message on standard error as ever,
// and its record on standard output.
TEST(Json, RefusedProblemHasItsRecord) {
    for (const badinput::BadInput& bad : badinput::badInputs) {
        Outcome plain = runTool(HOZZA_PROGRAM, {"-q"}, bad.input);
        Outcome json = runTool(HOZZA_PROGRAM, {"-q", "--json"}, bad.input);
        EXPECT_EQ(json.status, 1) << bad.name;
        EXPECT_EQ(json.err, plain.err) << bad.name;
        EXPECT_EQ(json.err, "hozzarendeles: " + bad.message + "\n") << bad.name;
        EXPECT_EQ(json.out, "{\"status\": \"refused\", \"line\": " +
                                bad.message.substr(5, bad.message.find_first_of(":,") - 5) + ", \"message\": \"" +
                                jsonEscaped(bad.message) + "\"}\n")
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
        // Its lines counted in the whole stream, after the 3 of the first,
        // and in the problem.
        std::string message = c.message;
        message.replace(5, message.find_first_of(":,") - 5, std::to_string(std::stoi(message.substr(5)) + 3));
        EXPECT_EQ(run.err, "hozzarendeles: problem 2: " + inProblem(message, 4) + "\n") << c.problem;
    }
    Outcome lost = runTool(HOZZA_PROGRAM, {"--batch"}, worked + "2 2\n2 1 5 two 3\n1 1 4\n" + worked);
    EXPECT_EQ(lost.status, 1);
    EXPECT_EQ(lost.out, "7\n2 1 \n\n\n");
    EXPECT_EQ(lost.err,
              "hozzarendeles: problem 2: line 5 (line 2 of the problem), row 1, pair 2: expected a column number (0 "
              "to 20), found \"two\"\n"
              "hozzarendeles: the input after problem 2 is not read (from line 5 on): where the next problem begins "
              "is not known\n");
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

// What jq makes of a batch's JSON: every line an object, in order, each
// with its problem's number, a refused problem's message whole.
TEST(Json, ReadByJq) {
    SKIP_WITHOUT("jq", "jq is not installed");
    const std::string input = readFile(casePath("worked", ".in")) + "2 1\n1 25 1\n0\n" +
                              readFile(casePath("ceiling_exact_is_no_result", ".in")) +
                              readFile(casePath("no_rows", ".in")) + "1 1\n1 1 \"x\\\n";
    Outcome run = runTool(HOZZA_PROGRAM, {"--batch", "--json"}, input);
    EXPECT_EQ(run.status, 1);
    Outcome jq = runTool(
        "jq", {"-r", "[.problem, .status, .total, (.rows // [] | join(\" \")), .line, .message // \"\"] | @tsv"},
        run.out);
    EXPECT_EQ(jq.status, 0) << jq.err << run.out;
    const std::string last = std::to_string(std::count(input.begin(), input.end(), '\n'));
    EXPECT_EQ(jq.out,
              "1\tfound\t7\t2 1\t\t\n"
              "2\trefused\t\t\t5\tline 5 (line 2 of the problem), row 1, pair 1: expected a column number (0 to 20), "
              "found 25\n"
              "3\tceiling\t\t\t\t\n"
              "4\tnone\t\t\t\t\n"
              "5\trefused\t\t\t" + last + "\tline " + last +
                  " (line 2 of the problem), row 1, pair 1: expected the cost (-2147483648 to 2147483647), found "
                  "\"\\\\x22x\\\\x5c\"\n")
        << run.out;
}

// Several files read in turn, each problem numbered in its own file, each
// record naming its file; messages name the file and give the line in the
// file and in the problem.  One file named: its messages name it, its
// records need not.  "-" among them is standard input.
TEST(Batch, SeveralFilesNumberedEach) {
    const std::string dir = testing::TempDir() + "several/";
    mkdir(dir.c_str(), 0700);
    const std::string worked = readFile(casePath("worked", ".in"));
    const std::string a = dir + "a.txt", b = dir + "b \"2\".txt";
    writeFile(a, worked + worked);
    writeFile(b, "\n" + worked + "2 2\n2 1 5 25 3\n1 1 4\n");
    Outcome run = runTool(HOZZA_PROGRAM, {"--batch", "--json", a, "-", b}, "1 1\n1 1 9\n");
    EXPECT_EQ(run.status, 1);
    const std::string af = "{\"file\": \"" + a + "\", ", bf = "{\"file\": \"" + dir + "b \\\"2\\\".txt\", ";
    const std::string found = "\"total\": 7, \"rows\": [2, 1], \"status\": \"found\"}\n";
    const std::string refusal = "line 6 (line 2 of the problem), row 1, pair 2: expected a column number (0 to 20), found 25";
    EXPECT_EQ(run.out, af + "\"problem\": 1, " + found + af + "\"problem\": 2, " + found +
                           "{\"file\": \"-\", \"problem\": 1, \"total\": 9, \"rows\": [1], \"status\": \"found\"}\n" + bf +
                           "\"problem\": 1, " + found + bf + "\"problem\": 2, \"status\": \"refused\", \"line\": 6, \"message\": \"" +
                           refusal + "\"}\n");
    EXPECT_EQ(run.err, "hozzarendeles: " + b + ": problem 2: " + refusal + "\n");
    // The plain results the same, one file named.
    Outcome one = runTool(HOZZA_PROGRAM, {"--batch", b}, "");
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.out, "7\n2 1 \n\n\n");
    EXPECT_EQ(one.err, run.err);
    Outcome oneJson = runTool(HOZZA_PROGRAM, {"--batch", "--json", b}, "");
    EXPECT_EQ(oneJson.out.substr(0, oneJson.out.find('\n') + 1), "{\"problem\": 1, " + found);
}

// A file's name in a record: any bytes a file system allows, as JSON
// strings hold them; a byte that is no UTF-8 as the lone surrogate that
// Python's surrogateescape makes of it.
TEST(Json, FileNamesEscaped) {
    const std::string dir = testing::TempDir() + "names/";
    mkdir(dir.c_str(), 0700);
    const struct {
        std::string name, json;
    } cases[] = {
        {"quote\"back\\slash", "quote\\\"back\\\\slash"},
        {"tab\tnew\nline", "tab\\u0009new\\u000aline"},
        {"s\xc3\xa1rga \xe2\x82\xac \xf0\x9f\x98\x80", "s\xc3\xa1rga \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"latin1 \xe1 and \xff", "latin1 \\udce1 and \\udcff"},
        {"overlong \xc0\x80, surrogate \xed\xa0\x80", "overlong \\udcc0\\udc80, surrogate \\udced\\udca0\\udc80"},
        {"cut \xe2\x82", "cut \\udce2\\udc82"},
    };
    for (const auto& c : cases) {
        writeFile(dir + c.name, "1 1\n1 1 9\n");
        Outcome run = runTool(HOZZA_PROGRAM, {"--batch", "--json", dir + c.name, dir + c.name}, "");
        EXPECT_EQ(run.status, 0) << c.json;
        const std::string record = "{\"file\": \"" + dir + c.json + "\", \"problem\": 1, \"total\": 9, \"rows\": [1], \"status\": \"found\"}\n";
        EXPECT_EQ(run.out, record + record) << c.json;
    }
}

// Where a batch cannot read on: one line naming the file and saying from
// where and why, status 1, and with --json a last record of status
// "stopped" with the first problem not read; never silence and 0.  A file
// that cannot be read does not stop the files after it.
TEST(Batch, StopsSayingWhereAndWhy) {
    const std::string worked = readFile(casePath("worked", ".in"));
    const std::string missing = testing::TempDir() + "no-such-problems.txt";
    const struct {
        std::string name;
        std::vector<std::string> args;
        std::string input;
        Stream in;
        std::string message, record;  // the stop's, after "hozzarendeles: "; its record after "problem": N,
    } cases[] = {
        {"text", {}, worked + "2 2\n2 1 5 two 3\n1 1 4\n" + worked, Stream::Captured,
         "the input after problem 2 is not read (from line 5 on): where the next problem begins is not known",
         "\"problem\": 3, \"status\": \"stopped\", \"line\": 5"},
        {"closed", {}, "", Stream::Closed,
         "the input is not read (from line 1 on): an error reading standard input (Bad file descriptor)",
         "\"problem\": 1, \"status\": \"stopped\", \"line\": 1"},
        {"folder on standard input", {}, "", Stream::Directory,
         "the input is not read (from line 1 on): an error reading standard input (Is a directory)",
         "\"problem\": 1, \"status\": \"stopped\", \"line\": 1"},
        {"folder named", {HOZZA_CASES}, "", Stream::Captured,
         HOZZA_CASES ": cannot read the problems: Is a directory", "\"problem\": 1, \"status\": \"stopped\""},
        {"missing", {missing}, "", Stream::Captured, missing + ": cannot read the problems: No such file or directory",
         "\"problem\": 1, \"status\": \"stopped\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--batch", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome run = runTool(HOZZA_PROGRAM, args, c.input, {c.in, Stream::Captured, Stream::Captured});
        EXPECT_EQ(run.status, 1) << c.name;
        const std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
        EXPECT_EQ(last, "hozzarendeles: " + c.message + "\n") << c.name << run.err;
        const std::string why = c.message.substr(c.args.empty() ? 0 : c.message.find(": ") + 2);
        EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1),
                  "{" + c.record + ", \"message\": \"" + why + "\"}\n")
            << c.name << run.out;
        args.erase(args.begin() + 1);
        Outcome plain = runTool(HOZZA_PROGRAM, args, c.input, {c.in, Stream::Captured, Stream::Captured});
        EXPECT_EQ(plain.status, 1) << c.name;
        EXPECT_EQ(plain.err, run.err) << c.name;
    }
    // The files after one that cannot be read are read.
    Outcome after = runTool(HOZZA_PROGRAM, {"--batch", missing, casePath("worked", ".in")}, "");
    EXPECT_EQ(after.status, 1);
    EXPECT_EQ(after.out, "7\n2 1 \n\n");
    EXPECT_EQ(after.err, "hozzarendeles: " + missing + ": cannot read the problems: No such file or directory\n");
}

// A read error, between two problems or within one (strace fails the
// second read(2) of the file with EIO, after the first has read it all):
// the problems read before it are answered, the rest said as not read.
// In the sanitizer build the leak check is left out: it needs ptrace, which
// strace holds.
TEST(Batch, ReadErrorSaid) {
    SKIP_WITHOUT("strace", "strace is not installed");
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (asan ? std::string(asan) + ":" : std::string()).append("detect_leaks=0").c_str(), 1);
    const std::string worked = readFile(casePath("worked", ".in"));
    const std::string file = testing::TempDir() + "read-error.txt";
    const struct {
        std::string input, out, err;
    } cases[] = {
        {worked + worked, "7\n2 1 \n\n7\n2 1 \n\n",
         "the input after problem 2 is not read (from line 7 on): an error reading the file (Input/output error)\n"},
        {worked + "2 2\n2 1", "7\n2 1 \n\n\n",
         "problem 2: line 5 (line 2 of the problem), row 1, pair 1: expected the cost (-2147483648 to 2147483647), "
         "found an error reading the file (Input/output error)\n"
         "hozzarendeles: " + file + ": the input after problem 2 is not read (from line 5 on): an error reading the file "
         "(Input/output error)\n"},
    };
    for (const auto& c : cases) {
        writeFile(file, c.input);
        Outcome run = runTool("strace", {"-o", "/dev/null", "-P", file, "-e", "trace=read", "-e",
                                         "inject=read:error=EIO:when=2", HOZZA_PROGRAM, "--batch", file},
                              "");
        EXPECT_EQ(run.status, 1) << c.err;
        EXPECT_EQ(run.out, c.out) << c.err;
        EXPECT_EQ(run.err, "hozzarendeles: " + file + ": " + c.err);
    }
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
