// The companion's part of the page's lesson: a tour given by --tour (its
// options, the tours it refuses and why, the tour in the page's data) and
// the bounds compared, whose program's row, counted from the trace, must
// agree with the companion's recount of the echo on random problems of
// every kind.  The counts of the other ways are held to a brute force by
// tests/page/bounds.test.mjs.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "problems.hpp"
#include "runner.hpp"

namespace {

const std::string workedTrace = readFile(std::string(HOZZA_CASES) + "/worked.err");

Outcome fa(const std::string& trace, const std::vector<std::string>& args) { return runTool(HOZZA_FA, args, trace); }

// A tour file of the test's own (ctest runs the tests side by side, each a
// process), removed when this goes.
struct TourFile {
    std::string path;
    explicit TourFile(const std::string& text)
        : path(testing::TempDir() + "hozzarendeles-tour-" + std::to_string(getpid()) + ".txt") {
        std::ofstream(path, std::ios::binary) << text;
    }
    ~TourFile() { std::remove(path.c_str()); }
    TourFile(const TourFile&) = delete;
    TourFile& operator=(const TourFile&) = delete;
};

// --tour and --no-bounds are the page's: with another output they are
// refused before anything is read.
TEST(Tour, OptionsGoWithThePageOnly) {
    for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--dot", "--tour", "t.txt"}, "--tour goes with --html or --page-data only"},
             {{"--tour=t.txt"}, "--tour goes with --html or --page-data only"},
             {{"--html", "--tour"}, "--tour needs a value"},
             {{"--html", "--tour="}, "--tour needs a file name"},
             {{"--no-bounds"}, "--no-bounds goes with --html or --page-data only"},
         }) {
        Outcome run = fa(workedTrace, args);
        EXPECT_EQ(run.status, 2) << message;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "hozzarendeles-fa: " + message + " (see --help)\n");
    }
}

// A tour that cannot be read, or that names a line the page does not hold,
// is refused with the line of the file and the trace line it names; nothing
// is written on standard output.
TEST(Tour, RefusedWithTheLineItNames) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> args;
        std::string message;  // after "hozzarendeles-fa: " and the file's name
    };
    const Case cases[] = {
        {"PastTheEnd", "14 ok\n\n43 past the end\n", {}, ": stop 2 names trace line 43, but the trace has 42 lines"},
        {"PastWhatThePageHolds", "14 ok\n", {"--max-lines", "10"},
         ": stop 1 names trace line 14, but the page holds only the trace's first 10 lines"},
        {"NotANumber", "14 ok\nline 15 the next\n", {},
         ", line 2: expected a trace line number (1 or more), then the stop's note, found \"line 15 the next\""},
        {"LineZero", "0 the banner\n", {},
         ", line 1: expected a trace line number (1 or more), then the stop's note, found \"0 the banner\""},
        {"TooManyDigits", "1234567890123456 a note\n", {},
         ", line 1: expected a trace line number (1 or more), then the stop's note, found \"1234567890123456 a note\""},
        {"NotUtf8", "14 caf\xe9 au lait\n", {}, ", line 1: expected text in UTF-8, found the byte 0xe9"},
        // Forms that are not UTF-8 however they decode: NUL at length 2, a
        // character at a length longer than its own, a surrogate, past
        // U+10FFFF, a byte that starts nothing.
        {"OverlongNul", "14 caf\xc0\x80\n", {}, ", line 1: expected text in UTF-8, found the byte 0xc0"},
        {"OverlongOfThree", "14 \xe0\x80\xaf\n", {}, ", line 1: expected text in UTF-8, found the byte 0xe0"},
        {"OverlongOfFour", "14 \xf0\x82\x82\xac\n", {}, ", line 1: expected text in UTF-8, found the byte 0xf0"},
        {"Surrogate", "14 \xed\xa0\x80\n", {}, ", line 1: expected text in UTF-8, found the byte 0xed"},
        {"PastTheLast", "14 \xf4\x90\x80\x80\n", {}, ", line 1: expected text in UTF-8, found the byte 0xf4"},
        {"StartsNothing", "14 \xf8\x88\x80\x80\x80\n", {}, ", line 1: expected text in UTF-8, found the byte 0xf8"},
        {"CutShort", "14 \xe2\x82\n", {}, ", line 1: expected text in UTF-8, found the byte 0xe2"},
        {"TooManyStops", [] {
             std::string many;
             for (int k = 0; k <= 1000; ++k) many += "14 a stop\n";
             return many;
         }(), {}, ", line 1001: expected at most 1000 stops, found another"},
        {"TooLong", "14 " + std::string(1 << 20, 'x') + "\n", {}, ": expected a tour of at most 1048576 bytes, found more"},
        {"ControlsShownEscaped", "14\x01x\n", {},
         ", line 1: expected a trace line number (1 or more), then the stop's note, found \"14\\x01x\""},
        {"QuestionBeforeAnyStop", "? Which row?\n", {}, ", line 1: expected a stop before its question, found \"? Which row?\""},
        {"SecondQuestion", "14 ok\n? [rows]\n? [cuts]\n", {},
         ", line 3: expected one question a stop, found a second for the stop at trace line 14"},
        {"EmptyQuestion", "14 ok\n?  \n", {}, ", line 2: expected the question after \"?\", found nothing"},
        {"UnknownKind", "14 ok\n? [everything]\n", {},
         ", line 2: expected one of the exercise's kinds [all], [rows], [columns], [costs], [cuts], found \"[everything]\""},
        {"ChoiceWithoutQuestion", "14 ok\n? [rows]\n+ yes\n", {},
         ", line 3: expected a choice only after a stop's own question (\"? ...\"), found \"+ yes\""},
        {"OneChoice", "14 ok\n? Free?\n+ yes\n31 next\n", {},
         ", line 2: expected at least two choices after the question, one right (\"+ ...\") and the others not (\"- ...\"), "
         "found 1 with 1 right"},
        {"TwoRight", "14 ok\n? Free?\n+ yes\n+ no\n", {},
         ", line 2: expected at least two choices after the question, one right (\"+ ...\") and the others not (\"- ...\"), "
         "found 2 with 2 right"},
        {"EmptyChoice", "14 ok\n? Free?\n+ yes\n-\n", {}, ", line 4: expected the choice's text after \"-\", found nothing"},
        {"TitleAfterAStop", "14 ok\n# Late\n", {},
         ", line 2: expected the tour's title (\"# ...\") before its first stop, found \"# Late\""},
        {"SecondTitle", "# One\n# Two\n14 ok\n", {}, ", line 2: expected one title, found a second: \"# Two\""},
        {"EmptyTitle", "#  \n14 ok\n", {}, ", line 1: expected the title after \"#\", found nothing"},
    };
    for (const Case& c : cases) {
        const TourFile file(c.text);
        std::vector<std::string> args = {"--html", "--tour", file.path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome run = fa(workedTrace, args);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err, "hozzarendeles-fa: " + file.path + c.message + "\n") << c.name;
    }
    Outcome missing = fa(workedTrace, {"--page-data", "--tour", "/nonexistent/tour.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "hozzarendeles-fa: --tour /nonexistent/tour.txt: cannot read it: No such file or directory\n");
}

// The tour in the page's data: its stops in order, each note one line with
// nothing in it that could end the script element around it, and each
// question, the exercise's kind or the teacher's own with its choices; its
// title, so written too.
TEST(Tour, InThePageData) {
    const TourFile file(" #  The  <b>first</b> steps\n  31\tThe first total:  7.\r\n ?  What is  the bound now?\n+ 7\n\n  - <b>100000</b>\n"
                        "14 Row 1 is <b>taken</b> & \"turned down\" \\ here.\n? [rows]\n");
    const std::string tour =
        "\"tour\":[{\"line\":31,\"note\":\"The first total: 7.\",\"question\":{\"text\":\"What is the bound now?\","
        "\"choices\":[\"7\",\"\\u003cb\\u003e100000\\u003c/b\\u003e\"],\"right\":0}},{\"line\":14,\"note\":\"Row 1 is "
        "\\u003cb\\u003etaken\\u003c/b\\u003e \\u0026 \\u0022turned down\\u0022 \\u005c here.\",\"question\":{\"kind\":\"rows\"}}]";
    Outcome data = fa(workedTrace, {"--page-data", "--tour", file.path});
    ASSERT_EQ(data.status, 0) << data.err;
    EXPECT_NE(data.out.find(tour), std::string::npos) << data.out;
    Outcome page = fa(workedTrace, {"--html", "--tour", file.path});
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_NE(page.out.find(tour), std::string::npos);
    EXPECT_NE(data.out.find(",\"tourTitle\":\"The \\u003cb\\u003efirst\\u003c/b\\u003e steps\""), std::string::npos) << data.out;
    EXPECT_NE(fa(workedTrace, {"--page-data"}).out.find("\"tour\":null,\"steps\""), std::string::npos);
}

// A note may hold any text, the marks where the page's parts go among it:
// the page is the one made with a plain note, but for the note in its data.
TEST(Tour, ANoteOfAnyTextMakesTheSamePage) {
    const std::string marks = "/*PAGE JS*/ /*PAGE DATA*/ /*PAGE CSS*/ <!--PAGE PROGRAMS-->";
    const TourFile plain("14 plain\n");
    const Outcome want = fa(workedTrace, {"--html", "--tour", plain.path});
    ASSERT_EQ(want.status, 0) << want.err;
    const TourFile marked("14 " + marks + "\n");
    const Outcome page = fa(workedTrace, {"--html", "--tour", marked.path});
    ASSERT_EQ(page.status, 0) << page.err;
    const std::string note = "\"note\":\"/*PAGE JS*/ /*PAGE DATA*/ /*PAGE CSS*/ \\u003c!--PAGE PROGRAMS--\\u003e\"";
    const std::size_t at = want.out.find("\"note\":\"plain\"");
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(page.out == want.out.substr(0, at) + note + want.out.substr(at + std::string("\"note\":\"plain\"").size()))
        << "the page differs from the plain note's elsewhere than in the note";
}

// What a tour costs is bounded whatever its file: at most 1 MiB of it is
// read (a file of a gigabyte, refused, is not), and the worst a tour within
// the limits can be (a thousand stops, each note of markup that its data
// writes six times longer) holds a few tens of megabytes.  What memory a
// sanitizer build keeps of what was freed (its quarantine) is not counted.
TEST(Tour, MemoryIsBoundedWhateverTheFile) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string before = asan ? asan : "";
    setenv("ASAN_OPTIONS", (before.empty() ? std::string() : before + ":").append("quarantine_size_mb=0").c_str(), 1);
    struct Restore {
        const std::string& before;
        ~Restore() { setenv("ASAN_OPTIONS", before.c_str(), 1); }
    } restore{before};
    const std::string huge = testing::TempDir() + "hozzarendeles-tour-huge-" + std::to_string(getpid()) + ".txt";
    std::ofstream(huge) << "14 a note\n";
    ASSERT_EQ(truncate(huge.c_str(), 1LL << 30), 0);
    const Outcome refused = fa(workedTrace, {"--page-data", "--tour", huge});
    std::remove(huge.c_str());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "hozzarendeles-fa: " + huge + ": expected a tour of at most 1048576 bytes, found more\n");
    EXPECT_LT(refused.peakKilobytes, 64 * 1024);
    std::string worst;
    for (int k = 0; k < 1000; ++k) worst += "14 " + std::string(1040, '<') + "\n";
    const TourFile file(worst);
    const Outcome page = fa(workedTrace, {"--html", "--tour", file.path});
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_LT(page.peakKilobytes, 96 * 1024);
}

// The program's row of the bounds compared, counted from the trace, is the
// companion's recount of the echo, on problems of every kind: ties, costs
// near and above the ceiling, negative costs, N = -1, M = 0 (no bounds).
TEST(BoundsCompared, TheProgramsRowAgreesWithTheRecount) {
    std::mt19937 rng(32);
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        const problems::Kind& kind = problems::kinds[static_cast<std::size_t>(round) % std::size(problems::kinds)];
        const std::string input = problems::inputOf(problems::randomProblem(rng, kind, 6, true));
        Outcome run = runProgram(input);
        ASSERT_EQ(run.status, 0) << input;
        Outcome data = fa(run.err, {"--page-data"});
        ASSERT_EQ(data.status, 0) << input << data.err;
        if (data.out.find("\"m\":0,") != std::string::npos) {
            EXPECT_NE(data.out.find("\"bounds\":null"), std::string::npos) << input;
            continue;
        }
        EXPECT_NE(data.out.find("\"agrees\":true"), std::string::npos) << kind.name << "\n" << input;
        std::size_t forward = 0;
        for (std::size_t at = run.err.find("melyik: "); at != std::string::npos; at = run.err.find("melyik: ", at + 1))
            ++forward;
        EXPECT_NE(data.out.find("{\"cut\":\"running\",\"forward\":" + std::to_string(forward) + ","), std::string::npos)
            << input;
        ++compared;
    }
    EXPECT_GT(compared, 200);
}

// --no-bounds leaves them out, and nothing else.
TEST(BoundsCompared, LeftOutOnRequest) {
    const std::string with = fa(workedTrace, {"--page-data"}).out;
    const std::string without = fa(workedTrace, {"--page-data", "--no-bounds"}).out;
    const std::size_t from = with.find("\"bounds\":{"), to = with.find(",\"tour\":");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(without, with.substr(0, from) + "\"bounds\":null" + with.substr(to));
}

}  // namespace
