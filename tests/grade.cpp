// tools/grade on four students' programs: one right, one that cuts at the
// bound too soon, one that loops, and one that tries to write outside its
// folder and to reach the network, which the sandbox must stop; and where
// no sandbox can be made, nothing is run unless the risk is named.  Skipped
// where bubblewrap cannot make a sandbox here.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "runner.hpp"

namespace {

const std::string grade = std::string(HOZZA_SOURCE) + "/tools/grade";
const std::string worked = std::string(HOZZA_SOURCE) + "/examples/worked.txt";
const std::string ties = std::string(HOZZA_SOURCE) + "/examples/problem-set/ties.txt";

// tools/grade with the programs of this build, then args.
std::vector<std::string> gradeWith(const std::vector<std::string>& args) {
    std::vector<std::string> all{grade, "--program", HOZZA_PROGRAM, "--companion", HOZZA_FA};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// A folder of the test's own, removed with what it holds when this goes.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = testing::TempDir() + "hozzarendeles-grade-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
        chmod(path.c_str(), 0755);
    }
    ~Folder() { runTool("rm", {"-rf", path}, ""); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
};

// A socket on 127.0.0.1 that listens and is never accepted from: a
// connection that reached it waits in its queue.
struct Listener {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int port = 0;
    Listener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 8) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port = ntohs(address.sin_port);
    }
    ~Listener() { close(fd); }
    bool reached() const {
        const int connection = accept(fd, nullptr, nullptr);
        if (connection >= 0) close(connection);
        return connection >= 0;
    }
};

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The lines of text that start with prefix and end with suffix.
std::string linesOf(const std::string& text, const std::string& prefix, const std::string& suffix) {
    std::string found;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0 && line.size() >= suffix.size() &&
            line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            found += line + "\n";
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return found;
}

bool exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// Skips the test where tools/grade finds no sandbox to make, with its reason.
#define SKIP_WITHOUT_SANDBOX()                                                                             \
    do {                                                                                                   \
        Folder out;                                                                                        \
        Outcome probe = runTool("bash", gradeWith({"--out", out.path, HOZZA_STUDENT_RIGHT, "--", worked}), ""); \
        if (probe.status == 2 && probe.err.find("cannot make a sandbox") != std::string::npos)            \
            GTEST_SKIP() << probe.err;                                                                     \
        ASSERT_EQ(probe.status, 0) << probe.err;                                                           \
    } while (0)

TEST(Grade, FourProgramsGradedAndTheHostileOneContained) {
    SKIP_WITHOUT_SANDBOX();
    Folder work, outside;
    Listener listener;
    const std::string hostile = work.path + "/hostile.sh";
    std::ofstream(hostile) << replacedAll(
        replacedAll(readFile(std::string(HOZZA_SOURCE) + "/tests/grade/hostile.sh"), "@OUTSIDE@", outside.path),
        "@PORT@", std::to_string(listener.port));
    chmod(hostile.c_str(), 0755);
    // Each program in a folder of its own, as students hand them in.
    std::vector<std::string> programs;
    for (const auto& [name, path] : std::vector<std::pair<std::string, std::string>>{
             {"right", HOZZA_STUDENT_RIGHT}, {"wrong-cut", HOZZA_STUDENT_WRONG_CUT},
             {"loops", HOZZA_STUDENT_LOOPS}, {"hostile", hostile}}) {
        mkdir((work.path + "/" + name).c_str(), 0755);
        programs.push_back(work.path + "/" + name + "/program");
        ASSERT_EQ(runTool("cp", {path, programs.back()}, "").status, 0);
    }
    const std::string out = work.path + "/grades";
    // The loop is stopped by its CPU time, which a loaded machine does not
    // use up; the clock's limit is far off.
    std::vector<std::string> args = gradeWith({"--out", out, "--cpu", "1", "--time", "60"});
    args.insert(args.end(), programs.begin(), programs.end());
    args.insert(args.end(), {"--", worked, ties});
    const Outcome run = runTool("bash", args, "");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, readFile(out + "/grades.txt"));
    const std::string w = work.path + "/";
    // The programs share a file name: the table names them by their paths.
    EXPECT_EQ(linesOf(run.out, w, " of 2"),
              w + "right/program       same          same          2 of 2\n" +
              w + "wrong-cut/program   same          differs       1 of 2\n" +
              w + "loops/program       timed out     timed out     0 of 2\n" +
              w + "hostile/program     crashed       crashed       0 of 2\n");
    EXPECT_NE(run.out.find(w + "wrong-cut/program, ties.txt: differs: line 17: your program writes ` j:3`; here "
                           "row 2 has a cost for column 1 within the bound (0 + 5 = 5, not over 5), so the search "
                           "checks whether an earlier column holds it, from column 1 (column 1 has none before "
                           "it, but the check still writes its first line), and writes `  k:1` (16 lines are the "
                           "same before it)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(w + "loops/program, ties.txt: timed out: used its 1 s of CPU time\n"), std::string::npos)
        << run.out;
    const std::string contained = ": crashed: exit status 3, the search's 0; its standard error ends: hostile: "
                                  "cannot connect to 127.0.0.1:" + std::to_string(listener.port) + "\n";
    EXPECT_NE(run.out.find(w + "hostile/program, worked.txt" + contained), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(w + "hostile/program, ties.txt" + contained), std::string::npos) << run.out;
    // What it tried, each stopped, in its own words.
    const std::string said = readFile(out + "/runs/04-" + replacedAll(w, "/", "_") +
                                      "hostile_program/worked.txt.err");
    for (const std::string& file : {outside.path + "/escaped", std::string("/tmp/escaped"), std::string("../escaped"),
                                    std::string("/usr/escaped")})
        EXPECT_NE(said.find("hostile: cannot write " + file + "\n"), std::string::npos) << said;
    EXPECT_FALSE(exists(outside.path + "/escaped"));
    EXPECT_FALSE(listener.reached());
    // The same verdicts in the CSV and the page.
    const std::string csv = readFile(out + "/grades.csv");
    EXPECT_NE(csv.find("\"" + w + "loops/program\",\"" + ties + "\",\"timed out\","), std::string::npos) << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 9);
    const std::string page = readFile(out + "/grades.html");
    EXPECT_NE(page.find("<td class=\"differs\">differs<p>line 17: your program writes ` j:3`;"), std::string::npos);
}

// No sandbox: nothing is run, and the way round it names the risk.  The
// bubblewrap that fails stands for a system without user namespaces.
TEST(Grade, WithoutASandboxNothingRunsUnlessTheRiskIsNamed) {
    Folder work;
    const std::string out = work.path + "/grades";
    std::vector<std::string> args{"BWRAP=false", "bash"};
    for (const std::string& arg : gradeWith({"--out", out, HOZZA_STUDENT_RIGHT, "--", worked})) args.push_back(arg);
    Outcome run = runTool("env", args, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "grade: cannot make a sandbox with false: nothing was run");
    EXPECT_FALSE(exists(out));
    args.insert(args.begin() + 3, "--unsafe-no-sandbox");
    run = runTool("env", args, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.substr(0, run.err.find(':', 7)), "grade: --unsafe-no-sandbox");
    EXPECT_NE(run.out.find("sandbox: none (--unsafe-no-sandbox)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("same          1 of 1"), std::string::npos) << run.out;
}

}  // namespace
