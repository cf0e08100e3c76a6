// What hozzarendeles-fa hands its page (--html, --page-data): the data of
// the worked example, golden; the program's own --json where the page is
// held short; the cheapest assignment where a cut may lose it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner.hpp"

namespace {

const std::string faDir = std::string(HOZZA_SOURCE) + "/tests/fa/";
const std::string workedTrace = readFile(std::string(HOZZA_CASES) + "/worked.err");

Outcome fa(const std::string& trace, const std::vector<std::string>& args = {}) {
    return runTool(HOZZA_FA, args, trace);
}

// What the page is handed, for the worked example: the labels, the echo and
// one step for each trace line.  A change to it shows here, without a browser.
TEST(Fa, PageDataGolden) {
    Outcome page = fa(workedTrace, {"--html"});
    ASSERT_EQ(page.status, 0) << page.err;
    const std::string open = "id=\"trace-data\">";
    const std::size_t start = page.out.find(open);
    ASSERT_NE(start, std::string::npos);
    const std::size_t from = start + open.size();
    const std::size_t to = page.out.find("</script>", from);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(page.out.substr(from, to - from) + "\n", readFile(faDir + "worked.page-data.json"));
    // --page-data writes the same data alone, held short as the page is.
    Outcome data = fa(workedTrace, {"--page-data"});
    ASSERT_EQ(data.status, 0) << data.err;
    EXPECT_EQ(data.out + "\n", readFile(faDir + "worked.page-data.json"));
    // A page held short reads no further, and gives the program's answer
    // in place of the trace's end.
    Outcome held = fa(workedTrace, {"--page-data", "--max-lines=5"});
    EXPECT_NE(held.out.find("\"held\":5,\"lines\":5,\"ending\":\"capped\""), std::string::npos) << held.out;
}

// The answer of a page held short is the program's --json, byte for byte,
// whatever the answer: found, none at all, none below the ceiling.
TEST(Fa, PageAnswerIsTheProgramsJson) {
    for (const std::string name : {"worked", "ceiling_exact_is_no_result", "more_columns_than_rows", "tie_keeps_first"}) {
        const std::string input = readFile(std::string(HOZZA_CASES) + "/" + name + ".in");
        std::string json = runTool(HOZZA_PROGRAM, {"-q", "--json"}, input).out;
        json.pop_back();
        const Outcome data = fa(runProgram(input).err, {"--page-data", "--max-lines=5"});
        ASSERT_EQ(data.status, 0) << name << data.err;
        EXPECT_NE(data.out.find(",\"answer\":" + json + ",\"echo\":"), std::string::npos) << name << ": " << json << "\n"
                                                                                       << data.out;
    }
}

// Where some cost is negative the page is handed the cheapest assignment,
// and the line where the search's cut lost it (0: it did not), whatever
// the shape: square or with rows to spare, lost or found.  Without a
// negative cost, or with more columns than rows, there is none to hand.
TEST(Fa, PageDataHoldsTheCheapestAssignment) {
    const struct {
        const char* name;
        std::string problem;
        std::string cheapest;  // as the page data gives it
    } cases[] = {
        {"SquareLost", "2 2\n2 1 5 2 -5\n2 1 11 2 5\n", "{\"total\":6,\"rows\":[2,1],\"lostAt\":29}"},
        {"RowsToSpareLost", readFile(std::string(HOZZA_CASES) + "/negative_cost_misses_cheaper.in"),
         "{\"total\":6,\"rows\":[3,1],\"lostAt\":32}"},
        {"SquareFound", "3 3\n3 1 5 2 -5 3 1\n2 1 11 2 5\n1 3 2\n", "{\"total\":8,\"rows\":[2,1,3],\"lostAt\":0}"},
        {"NoNegativeCost", readFile(std::string(HOZZA_CASES) + "/worked.in"), "null"},
        {"MoreColumnsThanRows", "1 2\n2 1 -3 2 4\n", "null"},
    };
    for (const auto& c : cases) {
        const Outcome run = runProgram(c.problem);
        const Outcome data = fa(run.err, {"--page-data"});
        ASSERT_EQ(data.status, 0) << c.name << ": " << data.err;
        EXPECT_NE(data.out.find(",\"cheapest\":" + c.cheapest + ","), std::string::npos) << c.name << ": " << data.out;
    }
}

}  // namespace
