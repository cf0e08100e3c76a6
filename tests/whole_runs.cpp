// Whole runs held byte for byte: every cases/NAME.in is run and its standard
// output and standard error must equal cases/NAME.out and cases/NAME.err,
// with exit status 0.  Run again with standard error on /dev/null (the
// result-only run), it must give the same standard output.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runner.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(HOZZA_CASES))
        if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class WholeRun : public testing::TestWithParam<std::string> {};

TEST_P(WholeRun, MatchesExpectedOutputAndTrace) {
    const std::string base = std::string(HOZZA_CASES) + "/" + GetParam();
    Outcome run = runProgram(readFile(base + ".in"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, readFile(base + ".out"));
    EXPECT_EQ(run.err, readFile(base + ".err"));
    Outcome resultOnly = runProgram(readFile(base + ".in"), {Stream::Captured, Stream::Captured, Stream::DevNull});
    EXPECT_EQ(resultOnly.status, 0);
    EXPECT_EQ(resultOnly.out, readFile(base + ".out"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeRun, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
