// Every input of the fuzzing corpus, replayed: whatever it holds, the program
// ends by itself with status 0 (a result) or 1 (a refused input), and a
// sanitizer build reports nothing, both traced and with the trace on
// /dev/null (the result-only run), which must give the same result.  The
// trace of every accepted input is one that hozzarendeles-fa accepts whole.
// And every trace of the companion's corpus: hozzarendeles-fa ends by itself
// in each of its modes with status 0 (shown) or 1 (refused, and then nothing
// on standard output), and reports nothing under the sanitizers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runner.hpp"

namespace fs = std::filesystem;

namespace {

const int shards = 8;

// The files of a corpus folder, in name order.
std::vector<fs::path> filesIn(const char* dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class Corpus : public testing::TestWithParam<int> {};

TEST_P(Corpus, EndsCleanly) {
    const std::vector<fs::path> files = filesIn(HOZZA_CORPUS);
    ASSERT_FALSE(files.empty());
    for (std::size_t n = static_cast<std::size_t>(GetParam()); n < files.size(); n += shards) {
        Outcome run = runProgram(readFile(files[n].string()), {}, 60);
        const std::string name = files[n].filename().string();
        EXPECT_FALSE(run.timedOut) << name;
        EXPECT_TRUE(run.status == 0 || run.status == 1) << name << ": status " << run.status;
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << name << "\n" << run.err;
        EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << name << "\n" << run.err;
        Outcome resultOnly = runProgram(readFile(files[n].string()),
                                        {Stream::Captured, Stream::Captured, Stream::DevNull}, 60);
        EXPECT_FALSE(resultOnly.timedOut) << name;
        EXPECT_EQ(resultOnly.status, run.status) << name;
        EXPECT_EQ(resultOnly.out, run.out) << name;
        if (run.status == 0 && !run.timedOut) {
            Outcome profile = runTool(HOZZA_FA, {}, run.err, {}, 60);
            EXPECT_EQ(profile.status, 0) << name << ": " << profile.err;
            EXPECT_NE(profile.out.find("search                complete"), std::string::npos) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Corpus, testing::Range(0, shards));

class CompanionCorpus : public testing::TestWithParam<int> {};

TEST_P(CompanionCorpus, EndsCleanly) {
    const std::vector<fs::path> files = filesIn(HOZZA_FA_CORPUS);
    ASSERT_FALSE(files.empty());
    for (std::size_t n = static_cast<std::size_t>(GetParam()); n < files.size(); n += shards) {
        const std::string name = files[n].filename().string();
        const std::string trace = readFile(files[n].string());
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{}, {"--dot", "--rejected"}, {"--html"}}) {
            Outcome run = runTool(HOZZA_FA, args, trace, {}, 60);
            const std::string where = name + " " + (args.empty() ? "profile" : args[0]);
            EXPECT_FALSE(run.timedOut) << where;
            EXPECT_TRUE(run.status == 0 || run.status == 1) << where << ": status " << run.status;
            if (run.status == 1) {
                EXPECT_EQ(run.out, "") << where;
            }
            EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << where << "\n" << run.err;
            EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << where << "\n" << run.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, CompanionCorpus, testing::Range(0, shards));

}  // namespace
