// The standard streams in unusual states: a result that cannot be written is
// a failure; a trace that cannot be written costs only the trace; an input
// that cannot be read is refused.

#include <gtest/gtest.h>

#include <string>

#include "runner.hpp"

namespace {

const std::string worked = "2 2\n2 1 5 2 3\n1 1 4\n";
const std::string workedResult = "7\n2 1 \n";

TEST(Faults, ResultToFullDeviceFails) {
    Outcome run = runProgram(worked, {Stream::Captured, Stream::DevFull, Stream::Captured});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("i:0\nkoltsegLehetoseg:0\nhozzarendeles: cannot write the result to "
                           "standard output: No space left on device\n"),
              std::string::npos)
        << run.err;
}

TEST(Faults, ResultToClosedOutputFails) {
    Outcome run = runProgram(worked, {Stream::Captured, Stream::Closed, Stream::Captured});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("hozzarendeles: cannot write the result to standard output: Bad file "
                           "descriptor\n"),
              std::string::npos)
        << run.err;
}

TEST(Faults, TraceThatCannotBeWrittenLeavesTheResult) {
    for (Stream err : {Stream::Closed, Stream::DevFull, Stream::DevNull}) {
        Outcome run = runProgram(worked, {Stream::Captured, Stream::Captured, err});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, workedResult);
    }
}

TEST(Faults, InputThatCannotBeReadIsRefused) {
    const std::string expected =
        "Feloz\nhozzarendeles: line 1: expected the number of rows (an integer of at most 20), ";
    Outcome closed = runProgram("", {Stream::Closed, Stream::Captured, Stream::Captured});
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.out, "");
    EXPECT_EQ(closed.err,
              expected + "found an error reading standard input (Bad file descriptor)\n");

    Outcome directory = runProgram("", {Stream::Directory, Stream::Captured, Stream::Captured});
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.out, "");
    EXPECT_EQ(directory.err, expected + "found an error reading standard input (Is a directory)\n");

    Outcome empty = runProgram("", {Stream::DevNull, Stream::Captured, Stream::Captured});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, expected + "found the end of the input\n");
}

}  // namespace
