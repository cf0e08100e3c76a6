// Bad input is refused: one line on standard error after the banner, saying
// what was expected, where, and what was found; nothing on standard output;
// exit status 1.  Bad arguments are refused before anything is read: status
// 2, no banner.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runner.hpp"

namespace {

struct BadInput {
    const char* name;
    std::string input;
    std::string message;  // after "hozzarendeles: "
};

const BadInput badInputs[] = {
    {"RowsAbove20", "21 1\n",
     "line 1: expected the number of rows (an integer of at most 20), found 21"},
    {"ColumnsBelow0", "1 -1\n", "line 1: expected the number of columns (0 to 20), found -1"},
    {"ColumnsAbove20", "1 21\n", "line 1: expected the number of columns (0 to 20), found 21"},
    {"ColumnNumberBelow0", "1 1\n1 -1 5\n",
     "line 2, row 1, pair 1: expected a column number (0 to 20), found -1"},
    {"ColumnNumberAbove20", "2 1\n1 1 5\n2 1 5 21 5\n",
     "line 3, row 2, pair 2: expected a column number (0 to 20), found 21"},
    {"RowsPast32Bits", "2147483648 1\n",
     "line 1: expected the number of rows (an integer of at most 20), found 2147483648"},
    {"CountPast32Bits", "1 1\n-2147483649\n",
     "line 2, row 1: expected the row's pair count (a 32-bit integer), found -2147483649"},
    {"CostPast32Bits", "1 1\n1 1 2147483648\n",
     "line 2, row 1, pair 1: expected the cost (a 32-bit integer), found 2147483648"},
    {"LongNumberShortened", "1 1\n1 1 " + std::string(40, '9') + "\n",
     "line 2, row 1, pair 1: expected the cost (a 32-bit integer), found " + std::string(24, '9') +
         "..."},
    {"EmptyInput", "",
     "line 1: expected the number of rows (an integer of at most 20), found the end of the input"},
    {"OnlyWhitespace", " \n\t\r\n",
     "line 2: expected the number of rows (an integer of at most 20), found the end of the input"},
    {"NoColumns", "2", "line 1: expected the number of columns (0 to 20), found the end of the input"},
    {"NoPairCount", "1 1\n",
     "line 1, row 1: expected the row's pair count (a 32-bit integer), found the end of the input"},
    {"NoColumnNumber", "1 1\n1",
     "line 2, row 1, pair 1: expected a column number (0 to 20), found the end of the input"},
    {"NoCost", "1 1\n1 1\n",
     "line 2, row 1, pair 1: expected the cost (a 32-bit integer), found the end of the input"},
    {"LastRowMissing", "2 2\n1 1 5\n",
     "line 2, row 2: expected the row's pair count (a 32-bit integer), found the end of the input"},
    {"PairsRunOut", "1 2\n3 1 5 2 6\r\n",
     "line 2, row 1, pair 3: expected a column number (0 to 20), found the end of the input"},
    {"Text", "two 2\n",
     "line 1: expected the number of rows (an integer of at most 20), found \"two\""},
    {"TextRightAfterNumber", "2 2\n1 1 5x\n",
     "line 2, row 2: expected the row's pair count (a 32-bit integer), found \"x\""},
    {"HexIsNotRead", "0x10 1\n", "line 1: expected the number of columns (0 to 20), found \"x10\""},
    {"SignAlone", "1 1\n1 1 - 5\n",
     "line 2, row 1, pair 1: expected the cost (a 32-bit integer), found \"-\""},
    {"TwoSignsAtTheEnd", "1 1\n1 1 +-5",
     "line 2, row 1, pair 1: expected the cost (a 32-bit integer), found \"+-5\""},
    {"LineCountedOverCrLf", "2 2\r\n1 1 5\r\n1 1 q\r\n",
     "line 3, row 2, pair 1: expected the cost (a 32-bit integer), found \"q\""},
    {"BinaryShownEscaped", "1 1\n\x01\xff\"\\ 1\n",
     "line 2, row 1: expected the row's pair count (a 32-bit integer), found \"\\x01\\xff\\x22\\x5c\""},
    {"ByteOrderMarkNotAtTheStart", "2 \xef\xbb\xbf" "2\n",
     "line 1: expected the number of columns (0 to 20), found \"\\xef\\xbb\\xbf2\""},
    {"HalfAByteOrderMark", "\xef\xbb" "2 2\n",
     "line 1: expected the number of rows (an integer of at most 20), found \"\\xef\\xbb2\""},
    {"LongTextShortened", std::string(100, 'a'),
     "line 1: expected the number of rows (an integer of at most 20), found \"" +
         std::string(24, 'a') + "...\""},
};

void PrintTo(const BadInput& bad, std::ostream* os) { *os << bad.name; }

class Refused : public testing::TestWithParam<BadInput> {};

TEST_P(Refused, WithOneLineAndStatus1) {
    const BadInput& bad = GetParam();
    Outcome run = runProgram(bad.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Feloz\nhozzarendeles: " + bad.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(BadInputs, Refused, testing::ValuesIn(badInputs),
                         [](const testing::TestParamInfo<BadInput>& info) {
                             return std::string(info.param.name);
                         });

struct BadArguments {
    const char* name;
    std::vector<std::string> args;
    std::string message;  // after "hozzarendeles: "
};

void PrintTo(const BadArguments& bad, std::ostream* os) { *os << bad.name; }

const std::string seeHelp = "\" (the problem is read from standard input; see hozzarendeles --help)";
const BadArguments badArguments[] = {
    {"AFileName", {"problem.txt"}, "unknown argument \"problem.txt" + seeHelp},
    {"AnOption", {"-v"}, "unknown argument \"-v" + seeHelp},
    {"SomethingAfterHelp", {"--help", "x"}, "unexpected argument \"x" + seeHelp},
    {"TwoKnownOnes", {"--version", "--help"}, "unexpected argument \"--help" + seeHelp},
};

class RefusedArguments : public testing::TestWithParam<BadArguments> {};

// Refused before the input is read: a valid problem waits on standard input.
TEST_P(RefusedArguments, WithOneLineAndStatus2) {
    Outcome run = runTool(HOZZA_PROGRAM, GetParam().args, "2 2\n2 1 5 2 3\n1 1 4\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "hozzarendeles: " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(BadArguments, RefusedArguments, testing::ValuesIn(badArguments),
                         [](const testing::TestParamInfo<BadArguments>& info) {
                             return std::string(info.param.name);
                         });

TEST(Arguments, HelpAndVersionOnStandardOutput) {
    Outcome help = runTool(HOZZA_PROGRAM, {"--help"}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: hozzarendeles < problem\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("Exit status: 0 the result was written; 1 "), std::string::npos) << help.out;
    Outcome version = runTool(HOZZA_PROGRAM, {"--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "hozzarendeles " HOZZA_VERSION "\n");
    Outcome full = runTool(HOZZA_PROGRAM, {"--help"}, "", {Stream::Captured, Stream::DevFull, Stream::Captured});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "hozzarendeles: cannot write to standard output: No space left on device\n");
}

}  // namespace
