// Bad input is refused: one line on standard error after the banner, saying
// what was expected, where, and what was found; nothing on standard output;
// exit status 1.  Bad arguments are refused before anything is read: status
// 2, no banner.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bad_inputs.hpp"
#include "runner.hpp"

namespace {

using badinput::BadInput;
using badinput::badInputs;

class Refused : public testing::TestWithParam<BadInput> {};

TEST_P(Refused, OneLineStatus1) {
    const BadInput& bad = GetParam();
    Outcome run = runProgram(bad.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Feloz\nhozzarendeles: " + bad.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Input, Refused, testing::ValuesIn(badInputs),
                         [](const testing::TestParamInfo<BadInput>& info) {
                             return std::string(info.param.name);
                         });

struct BadArguments {
    const char* name;
    std::vector<std::string> args;
    std::string message;  // after "hozzarendeles: "
};

void PrintTo(const BadArguments& bad, std::ostream* os) { *os << bad.name; }

const std::string seeHelp = "\" (see hozzarendeles --help)";
const std::string oneFile = "\" (one problem file is read, or standard input; see hozzarendeles --help)";
const BadArguments badArguments[] = {
    {"AnOption", {"-v"}, "unknown option \"-v" + seeHelp},
    {"HelpAfterAnother", {"-v", "--help"}, "unknown option \"-v" + seeHelp},
    {"TwoFiles", {"a.txt", "b.txt"}, "a second file \"b.txt" + oneFile},
    {"FileAndStandardInput", {"-", "b.txt"}, "a second file \"b.txt" + oneFile},
};

class RefusedArguments : public testing::TestWithParam<BadArguments> {};

// Refused before the input is read: a valid problem waits on standard input.
TEST_P(RefusedArguments, Status2) {
    Outcome run = runTool(HOZZA_PROGRAM, GetParam().args, "2 2\n2 1 5 2 3\n1 1 4\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "hozzarendeles: " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Bad, RefusedArguments, testing::ValuesIn(badArguments),
                         [](const testing::TestParamInfo<BadArguments>& info) {
                             return std::string(info.param.name);
                         });

TEST(Arguments, HelpAndVersionOnStandardOutput) {
    Outcome help = runTool(HOZZA_PROGRAM, {"--help"}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: hozzarendeles [--no-trace] [--cheapest] [--json] [--] [FILE]\n"
                             "       hozzarendeles --batch [--cheapest] [--json] [--] [FILE...]\n",
                             0),
              0u)
        << help.out;
    EXPECT_NE(help.out.find("Exit status: 0 the result was written; 1 "), std::string::npos) << help.out;
    Outcome version = runTool(HOZZA_PROGRAM, {"--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "hozzarendeles " HOZZA_VERSION "\n");
    // The short forms, as every filter has them.
    EXPECT_EQ(runTool(HOZZA_PROGRAM, {"-h"}, "").out, help.out);
    EXPECT_EQ(runTool(HOZZA_PROGRAM, {"-V"}, "").out, version.out);
    // The first argument decides, as it does for hozzarendeles-fa.
    for (const std::string& program : {std::string(HOZZA_PROGRAM), std::string(HOZZA_FA)}) {
        EXPECT_EQ(runTool(program, {"--help", "--version"}, "").out, runTool(program, {"--help"}, "").out);
        Outcome first = runTool(program, {"--version", "--help", "x"}, "");
        EXPECT_EQ(first.status, 0) << program;
        EXPECT_EQ(first.out, runTool(program, {"--version"}, "").out) << program;
    }
    Outcome full = runTool(HOZZA_PROGRAM, {"--help"}, "", {Stream::Captured, Stream::DevFull, Stream::Captured});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "hozzarendeles: cannot write to standard output: No space left on device\n");
}

}  // namespace
