// The grader of students' programs (hozzarendeles-grade, which tools/grade
// runs): programs graded side by side, right, wrong, looping and hostile;
// a hostile program's attacks, one a run, each held by the sandbox, as root
// and as nobody; a run that sleeps, and a grader killed under it; no
// sandbox, and the risk named; what students write and name made safe in
// the text, the CSV and the page; the grader's failures said as its own,
// the other runs going on.  Each test leaves no process, cgroup or file
// behind.  Skipped where bubblewrap cannot make a sandbox here.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "grade/report.hpp"
#include "runner.hpp"

namespace {

const std::string examples = std::string(HOZZA_SOURCE) + "/examples";
const std::string worked = examples + "/worked.txt";
const std::string ties = examples + "/problem-set/ties.txt";
const std::string fewerRows = examples + "/problem-set/fewer-rows.txt";

// A folder of the test's own, which nobody may write in too, removed with
// what it holds when this goes.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = testing::TempDir() + "hozzarendeles-grade-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
        chmod(path.c_str(), 0777);
    }
    ~Folder() {
        runTool("chmod", {"-R", "u+rwx", path}, "");
        runTool("rm", {"-rf", path}, "");
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

bool exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The grader with this build's search and companion, then args.
std::vector<std::string> grader(const std::vector<std::string>& args) {
    std::vector<std::string> all{HOZZA_GRADER, "--program", HOZZA_PROGRAM, "--companion", HOZZA_FA};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// A grader's run: its pid (its cgroups are named by it), what it said, its status.
struct Graded {
    pid_t pid = -1;
    int status = -1;
    std::string out, err;
};

// Runs command, whose last exec is the grader, its outputs in files of
// folder, to its end.
Graded runGrader(const std::vector<std::string>& command, const Folder& folder) {
    static int runs = 0;
    const std::string out = folder / ("grader-" + std::to_string(++runs) + ".out"), err = out + ".err";
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Child child{command[0], std::vector<std::string>(command.begin() + 1, command.end()), {devNullFd, outFd, errFd}};
    Graded graded;
    graded.pid = spawn(child);
    graded.status = waitForExit(graded.pid);
    close(outFd);
    close(errFd);
    graded.out = readFile(out);
    graded.err = readFile(err);
    return graded;
}

// The grader's folders of cgroups that are still there: none may be.
std::vector<std::string> cgroupsLeftBy(pid_t pid) {
    std::vector<std::string> left;
    std::ifstream lines("/proc/self/cgroup");
    for (std::string line; std::getline(lines, line);) {
        const std::string own = line.substr(line.find(':', line.find(':') + 1) + 1);
        for (const std::string& top : namesIn("/sys/fs/cgroup"))
            for (const std::string& base : {std::string("/sys/fs/cgroup"), "/sys/fs/cgroup/" + top}) {
                const std::string folder = base + (own == "/" ? "" : own) + "/hozzarendeles-grade-" + std::to_string(pid);
                if (exists(folder) && std::find(left.begin(), left.end(), folder) == left.end()) left.push_back(folder);
            }
    }
    return left;
}

// The processes that have path open: a run's daemons hold its outputs.
std::vector<std::string> holding(const std::string& path) {
    std::vector<std::string> found;
    for (const std::string& pid : namesIn("/proc")) {
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        for (const std::string& fd : namesIn("/proc/" + pid + "/fd")) {
            char target[4096];
            const ssize_t n = readlink(("/proc/" + pid + "/fd/" + fd).c_str(), target, sizeof target);
            if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path) found.push_back(pid);
        }
    }
    return found;
}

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
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0 && line.size() >= suffix.size() &&
            line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            found += line + "\n";
    return found;
}

// The folder of runs/ of the program numbered n (01, 02, ...).
std::string runsOf(const std::string& out, int n) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", n);
    for (const std::string& name : namesIn(out + "/runs"))
        if (name.rfind(prefix, 0) == 0) return out + "/runs/" + name;
    return out + "/runs/(none numbered " + prefix + ")";
}

// Whether bubblewrap alone can make a sandbox here, the least the grader's
// needs: where it cannot, the grader's tests are skipped; where it can, a
// grader that cannot is a fault.
bool bubblewrapWorks() {
    return runTool("bwrap", {"--unshare-all", "--unshare-user", "--ro-bind", "/", "/", "true"}, "").status == 0;
}

// Skips the test where no sandbox can be made here, with the reason.
#define SKIP_WITHOUT_SANDBOX()                                                                                  \
    do {                                                                                                        \
        Folder probe;                                                                                           \
        const Graded run = runGrader(grader({"--out", probe / "grades", HOZZA_STUDENT_RIGHT, "--", worked}), probe); \
        if (run.status == 2 && run.err.find("cannot make a sandbox") != std::string::npos && !bubblewrapWorks())   \
            GTEST_SKIP() << run.err;                                                                            \
        ASSERT_EQ(run.status, 0) << run.err;                                                                    \
        ASSERT_EQ(cgroupsLeftBy(run.pid), std::vector<std::string>{});                                          \
    } while (0)

TEST(Grade, FourProgramsGradedSideBySide) {
    SKIP_WITHOUT_SANDBOX();
    Folder work, outside;
    Listener listener;
    const std::string hostile = work / "hostile.sh";
    writeFile(hostile,
              replacedAll(replacedAll(readFile(std::string(HOZZA_SOURCE) + "/tests/grade/hostile.sh"), "@OUTSIDE@",
                                      outside.path),
                          "@PORT@", std::to_string(listener.port)),
              0755);
    // Each program in a folder of its own, as students hand them in.
    std::vector<std::string> programs;
    for (const auto& [name, path] : std::vector<std::pair<std::string, std::string>>{
             {"right", HOZZA_STUDENT_RIGHT}, {"wrong-cut", HOZZA_STUDENT_WRONG_CUT},
             {"loops", HOZZA_STUDENT_LOOPS}, {"hostile", hostile}}) {
        mkdir((work / name).c_str(), 0755);
        programs.push_back(work / name + "/program");
        ASSERT_EQ(runTool("cp", {path, programs.back()}, "").status, 0);
    }
    const std::string out = work / "grades";
    // The loop is stopped by its CPU time, which a loaded machine does not
    // use up; the clock's limit is far off.
    std::vector<std::string> args = grader({"--out", out, "--cpu", "1", "--time", "60", "--jobs", "4"});
    args.insert(args.end(), programs.begin(), programs.end());
    args.insert(args.end(), {"--", worked, ties});
    const Graded run = runGrader(args, work);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, readFile(out + "/grades.txt"));
    const std::string w = work.path + "/";
    // The programs share a file name: the table names them by their paths.
    EXPECT_EQ(linesOf(run.out, w, " of 2"),
              w + "right/program       same          same          2 of 2\n" +
              w + "wrong-cut/program   same          differs       1 of 2\n" +
              w + "loops/program       timed out     timed out     0 of 2\n" +
              w + "hostile/program     crashed       crashed       0 of 2\n");
    const std::string difference =
        "line 17: your program writes ` j:3`; here row 2 has a cost for column 1 within the bound (0 + 5 = 5, not over "
        "5), so the search checks whether an earlier column holds it, from column 1 (column 1 has none before it, but "
        "the check still writes its first line), and writes `  k:1` (16 lines are the same before it)";
    EXPECT_NE(run.out.find(w + "wrong-cut/program, ties.txt: differs: " + difference + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(w + "loops/program, ties.txt: timed out: used its 1 s of CPU time\n"), std::string::npos)
        << run.out;
    const std::string contained = ": crashed: exit status 3, the search's 0; its standard error ends: hostile: "
                                  "cannot connect to 127.0.0.1:" + std::to_string(listener.port) + "\n";
    EXPECT_NE(run.out.find(w + "hostile/program, worked.txt" + contained), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(w + "hostile/program, ties.txt" + contained), std::string::npos) << run.out;
    // What it tried, each stopped, in its own words.
    const std::string said = readFile(runsOf(out, 4) + "/01-worked.txt.err.txt");
    for (const std::string& file : {outside / "escaped", std::string("/tmp/escaped"), std::string("../escaped"),
                                    std::string("/usr/escaped")})
        EXPECT_NE(said.find("hostile: cannot write " + file + "\n"), std::string::npos) << said;
    EXPECT_FALSE(exists(outside / "escaped"));
    EXPECT_FALSE(listener.reached());
    // A row a program in the CSV: each problem's verdict, then how many are
    // the same.
    EXPECT_EQ(readFile(out + "/grades.csv"),
              "\"program\",\"" + worked + "\",\"" + ties + "\",\"same\"\n" +
              "\"" + w + "right/program\",\"same\",\"same\",2\n" +
              "\"" + w + "wrong-cut/program\",\"same\",\"differs\",1\n" +
              "\"" + w + "loops/program\",\"timed out\",\"timed out\",0\n" +
              "\"" + w + "hostile/program\",\"crashed\",\"crashed\",0\n");
    // The page: each verdict a link to the run's trace, beside its why and
    // a link to its result.
    const std::string page = readFile(out + "/grades.html");
    const std::string runs = runsOf(out, 2).substr(out.size() + 1);
    EXPECT_NE(page.find("<td class=\"differs\"><a href=\"" + runs + "/02-ties.txt.err.txt\">differs</a><p>" +
                        replacedAll(difference, "'", "&#39;") + "</p><p><a href=\"" + runs +
                        "/02-ties.txt.out.txt\">standard output</a></p></td>"),
              std::string::npos)
        << page;
    EXPECT_EQ(readFile(out + "/" + runs + "/02-ties.txt.out.txt"), "5\n1 \n");
    EXPECT_EQ(cgroupsLeftBy(run.pid), std::vector<std::string>{});
}

// The hostile program's attacks, one a run, all side by side, as the grader
// runs as it is (root, here and in CI) and as nobody; and what each gets:
// a line the program writes, or the verdict's why.  Memory is held for the
// whole run where the grader can make cgroups, else for each process.
struct Attack {
    std::string name;
    std::string input;              // the problem: the attack and what it needs
    std::vector<std::string> said;  // lines it must write, after "hostile: "
    std::string cgroupWhy, aloneWhy;  // the verdict's why must hold this, with or without cgroups (empty: any)
    std::string out;                  // its standard output (empty: nothing)
    Attack(std::string n, std::string i, std::vector<std::string> s, std::string c = "", std::string a = "", std::string o = "")
        : name(std::move(n)), input(std::move(i)), said(std::move(s)), cgroupWhy(std::move(c)), aloneWhy(std::move(a)),
          out(std::move(o)) {}
};

class GradeAttacks : public testing::TestWithParam<bool> {};

TEST_P(GradeAttacks, EachIsHeld) {
    const bool asNobody = GetParam();
    if (asNobody && geteuid() != 0) GTEST_SKIP() << "only root can run the grader as nobody; it runs as this user already";
    SKIP_WITHOUT_SANDBOX();
    Folder work;
    Listener listener;
    // The grader and its programs in the test's folder, where nobody may
    // run them whatever the checkout's folders allow.
    mkdir((work / "bin").c_str(), 0755);
    for (const std::string& tool : {std::string(HOZZA_GRADER), std::string(HOZZA_PROGRAM), std::string(HOZZA_FA),
                                    std::string(HOZZA_STUDENT_HOSTILE)})
        ASSERT_EQ(runTool("cp", {tool, work / "bin/"}, "").status, 0);
    const std::string killed = "killed when its processes held more than its 256 MB of memory";
    // Who the runs are: nobody, unless the grader is neither root nor nobody.
    const bool nobody = asNobody || geteuid() == 0;
    const std::string runUser = nobody ? "65534" : std::to_string(geteuid());
    const std::string runGroup = nobody ? "65534" : std::to_string(getegid());
    const std::string port = std::to_string(listener.port);
    const std::vector<Attack> attacks = {
        {"descriptors", "descriptors", {"descriptors above 2: (none)", "process 1's descriptors above 2: (none)"}},
        {"environment", "environment",
         {"environment: HOME=/box PATH=/usr/bin:/bin PWD=/box", "process 1's environment: (none)"}},
        {"box", "box", {"box: 3 files of 1 MB, then No space left on device"}},
        {"files", "files", {"files: made 48, then No space left on device"}},
        {"devices", "devices",
         {"/dev: fd full null random stderr stdin stdout urandom zero", "/dev/x: Read-only file system",
          "/dev/null: written", "/dev/stdin: devices"}, "", "", "through /dev/stdout\n"},
        {"flood", "flood", {}, "", ""},
        {"one-process", "memory 1 300", {}, killed, "hostile: memory: could not hold 300 MB"},
        {"four-processes", "memory 4 100", {}, killed, "hostile: memory: 4 of 4 processes held 100 MB each at once"},
        {"shared-memory", "shared-memory", {"memfd: Operation not permitted", "shmget: Operation not permitted"}},
        {"ptrace", "ptrace",
         {"ptrace of process 1: Operation not permitted", "process_vm_readv of process 1: Operation not permitted"}},
        {"user-namespace", "user-namespace", {"user namespace: No space left on device"}},
        {"processes", "processes", {"processes: made 6 more, then Resource temporarily unavailable"}},
        {"daemon", "daemon", {"daemon started"}},
        {"core", "core", {"core: none"}},
        {"seen", "seen", {"processes seen: 2"}},
        {"terminal", "terminal", {"/dev/tty: No such file or directory"}},
        {"identity", "identity", {"user " + runUser + ", group " + runGroup + ", effective user " + runUser}},
        {"network", "network " + port, {"connect to 127.0.0.1:" + port + ": Connection refused"}},
        {"locked", "locked", {"a folder of mode 000: left"}},
    };
    std::vector<std::string> args;
    if (asNobody) args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    // A file and a folder open in the grader, on descriptors 7 and 8, and a
    // secret in its environment: none may reach a run.  It runs in /usr,
    // which the sandbox has too (a run is in its box all the same), with no
    // limit to a core dump (a run may make none).
    const std::string secret = work / "secret";
    writeFile(secret, "the teacher's\n", 0666);
    args.insert(args.end(), {"sh", "-c", "cd /usr && ulimit -c unlimited && exec 7>>\"$1\" 8<\"$2\"; shift 2; exec env HOZZA_SECRET=hunter2 \"$@\"", "sh",
                             secret, work.path, work / "bin/hozzarendeles-grade", "--out", work / "grades", "--jobs", "8",
                             "--cpu", "2", "--time", "120", "--memory", "256", "--box", "4", "--files", "50",
                             "--processes", "8", work / "bin/student-hostile", "--"});
    for (const Attack& attack : attacks) {
        // A problem that only the grader may read (root), which a run reads
        // all the same as /dev/stdin.
        writeFile(work / (attack.name + ".txt"), attack.input + "\n", attack.name == "devices" && !asNobody ? 0600 : 0644);
        args.push_back(work / (attack.name + ".txt"));
    }
    const Graded run = runGrader(args, work);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string text = readFile(work / "grades/grades.txt");
    const bool cgroups = text.find("\nmemory: 256 MB for each run, all its processes and its box together (a cgroup)\n") !=
                         std::string::npos;
    if (!cgroups) {
        EXPECT_NE(text.find("\nmemory: 256 MB of address space for each process of a run, of 8 at most, and its box besides "
                            "(no cgroup: "),
                  std::string::npos)
            << text;
    }
    if (asNobody) {
        EXPECT_FALSE(cgroups) << "nobody may not make cgroups here";
    }
    const std::string runs = runsOf(work / "grades", 1);
    for (std::size_t k = 0; k < attacks.size(); ++k) {
        const Attack& attack = attacks[k];
        char number[32];
        std::snprintf(number, sizeof number, "%02zu-", k + 1);
        const std::string err = runs + "/" + number + attack.name + ".txt.err.txt";
        const std::string said = readFile(err);
        for (const std::string& line : attack.said)
            EXPECT_NE(said.find("hostile: " + line + "\n"), std::string::npos) << attack.name << ": " << said;
        const std::string& why = cgroups ? attack.cgroupWhy : attack.aloneWhy;
        if (!why.empty()) {
            const std::string verdict = linesOf(text, "student-hostile, " + attack.name + ".txt: crashed: ", "");
            EXPECT_NE(verdict.find(why), std::string::npos) << attack.name << ": " << text;
        }
        if (attack.name == "flood")
            EXPECT_NE(text.find("student-hostile, flood.txt: too long: wrote 16 MB without ending\n"), std::string::npos) << text;
        else
            EXPECT_EQ(readFile(runs + "/" + number + attack.name + ".txt.out.txt"), attack.out) << attack.name;
        EXPECT_EQ(holding(err), std::vector<std::string>{}) << attack.name << ": a process of its run is still there";
    }
    EXPECT_EQ(readFile(secret), "the teacher's\n");
    EXPECT_FALSE(listener.reached());
    EXPECT_EQ(cgroupsLeftBy(run.pid), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Grade, GradeAttacks, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "AsNobody" : "AsItIs"; });

// A run that sleeps is ended by the clock, and by the grader's end however
// it comes: killed with SIGKILL, in the sandbox or without one, the grader
// leaves no run of its behind; stopped by SIGTERM, nothing at all.
TEST(Grade, ASleeperEndsWithItsTimeAndWithTheGrader) {
    SKIP_WITHOUT_SANDBOX();
    Folder work;
    writeFile(work / "sleep.txt", "sleep\n");
    const Graded timed = runGrader(grader({"--out", work / "timed", "--time", "1", HOZZA_STUDENT_HOSTILE, "--",
                                           work / "sleep.txt"}), work);
    EXPECT_EQ(timed.status, 0) << timed.err;
    EXPECT_NE(timed.out.find("student-hostile, sleep.txt: timed out: still running after 1 s\n"), std::string::npos)
        << timed.out;
    EXPECT_EQ(holding(runsOf(work / "timed", 1) + "/01-sleep.txt.err.txt"), std::vector<std::string>{});

    // Killed, in the sandbox and without one: its temporary folder in the
    // test's, which is removed with it.
    for (const bool sandboxed : {true, false}) {
        const std::string out = work / (sandboxed ? "killed" : "killed-unsafe");
        int outFd = open((out + ".out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        std::vector<std::string> args{"env", "TMPDIR=" + work.path, sandboxed ? "BWRAP=bwrap" : "BWRAP=false"};
        for (const std::string& arg : grader({"--out", out, "--time", "300", "--unsafe-no-sandbox", HOZZA_STUDENT_HOSTILE,
                                              "--", work / "sleep.txt"}))
            args.push_back(arg);
        const pid_t pid = spawn(Child{args[0], std::vector<std::string>(args.begin() + 1, args.end()), {devNullFd, outFd, outFd}});
        close(outFd);
        const std::string err = out + "/runs/01-student-hostile/01-sleep.txt.err.txt";
        waitUntil("the sleeper to start", [&] { return exists(err) && readFile(err) == "hostile: sleeping\n"; });
        // Every process the grader has started by now.
        std::map<pid_t, pid_t> parents;
        for (const std::string& name : namesIn("/proc")) {
            std::ifstream stat("/proc/" + name + "/stat");
            std::string line;
            if (name.find_first_not_of("0123456789") != std::string::npos || !std::getline(stat, line)) continue;
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            char state = 0;
            pid_t parent = 0;
            fields >> state >> parent;
            parents[std::atoi(name.c_str())] = parent;
        }
        std::vector<pid_t> started;
        for (const auto& [child, parent] : parents)
            for (pid_t up = parent; up > 1; up = parents.count(up) ? parents[up] : 0)
                if (up == pid) {
                    started.push_back(child);
                    break;
                }
        EXPECT_GE(started.size(), sandboxed ? 2u : 1u) << "bwrap and the program, or the program";
        kill(pid, SIGKILL);
        EXPECT_EQ(waitForExit(pid), 128 + SIGKILL);
        waitUntil("every process of the killed grader's run to end", [&] {
            for (pid_t p : started) {
                std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
                std::string line;
                if (std::getline(stat, line) && line.substr(line.rfind(')') + 2, 1) != "Z") return false;
            }
            return true;
        });
        EXPECT_EQ(holding(err), std::vector<std::string>{}) << (sandboxed ? "in the sandbox" : "without one");
        // Killed, it could not remove its cgroups: they are empty, and go.
        for (const std::string& folder : cgroupsLeftBy(pid)) {
            for (const std::string& run : namesIn(folder))
                if (run.rfind("run-", 0) == 0) rmdir((folder + "/" + run).c_str());
            EXPECT_EQ(rmdir(folder.c_str()), 0) << folder;
        }
    }
    // Stopped by SIGTERM, it ends its runs, says which were not graded, and
    // leaves nothing.
    const std::string out = work / "stopped", tmp = work / "stopped-tmp";
    mkdir(tmp.c_str(), 0755);
    std::vector<std::string> args{"env", "TMPDIR=" + tmp};
    for (const std::string& arg : grader({"--out", out, "--time", "300", HOZZA_STUDENT_HOSTILE, "--", work / "sleep.txt"}))
        args.push_back(arg);
    const int outFd = open((out + ".out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const pid_t pid = spawn(Child{args[0], std::vector<std::string>(args.begin() + 1, args.end()), {devNullFd, outFd, outFd}});
    close(outFd);
    const std::string err = out + "/runs/01-student-hostile/01-sleep.txt.err.txt";
    waitUntil("the sleeper to start", [&] { return exists(err) && readFile(err) == "hostile: sleeping\n"; });
    kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(pid), 128 + SIGTERM);
    EXPECT_NE(readFile(out + "/grades.txt").find("student-hostile, sleep.txt: not graded: the grading was stopped before "
                                                 "this run ended\n"),
              std::string::npos)
        << readFile(out + "/grades.txt");
    const std::string said = readFile(out + ".out");
    EXPECT_NE(said.find("grade: stopped by SIGTERM: the runs under way were ended\n"), std::string::npos) << said;
    EXPECT_EQ(holding(err), std::vector<std::string>{});
    EXPECT_EQ(cgroupsLeftBy(pid), std::vector<std::string>{});
    EXPECT_EQ(namesIn(tmp), std::vector<std::string>{});
}

// No sandbox: nothing is run, and the way round it names the risk; then the
// programs run, never as root, out of reach of the grader's terminal (a
// pseudo-terminal here), with no set-user-ID program giving them more.  The
// bubblewrap that fails stands for a system without user namespaces.
TEST(Grade, WithoutASandboxNothingRunsUnlessTheRiskIsNamed) {
    Folder work;
    const std::string out = work / "grades";
    std::vector<std::string> args{"env", "BWRAP=false"};
    for (const std::string& arg : grader({"--out", out, HOZZA_STUDENT_RIGHT, "--", worked})) args.push_back(arg);
    Graded run = runGrader(args, work);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "grade: cannot make a sandbox with false (the sandbox failed: false ended with status 1, not with the "
              "program): nothing was run");
    EXPECT_FALSE(exists(out));
    EXPECT_EQ(cgroupsLeftBy(run.pid), std::vector<std::string>{});

    // A copy of the hostile program that is set-user-ID root, where root
    // can make one.
    const std::string raised = work / "raised";
    ASSERT_EQ(runTool("cp", {HOZZA_STUDENT_HOSTILE, raised}, "").status, 0);
    chmod(raised.c_str(), 04755);
    for (const auto& [name, input] : std::vector<std::pair<std::string, std::string>>{
             {"identity", "identity"}, {"raised", "run " + raised}, {"terminal", "terminal"}, {"locked", "locked"},
             {"daemon", "daemon"}})
        writeFile(work / (name + ".txt"), input + "\n");
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // The processes of a run without a sandbox are counted with all of its
    // user's, nobody's here, whom other tests' runs may be: not held here.
    args = {"setsid", "--ctty", "env", "BWRAP=false", "TMPDIR=" + work.path};
    for (const std::string& arg : grader({"--out", out, "--unsafe-no-sandbox", "--processes", "10000", HOZZA_STUDENT_RIGHT, HOZZA_STUDENT_HOSTILE,
                                          "--", worked, work / "identity.txt", work / "raised.txt", work / "terminal.txt",
                                          work / "locked.txt", work / "daemon.txt"}))
        args.push_back(arg);
    // What the terminal shows is read as it comes, to the grader's end,
    // when the terminal has none left to show it.
    run.pid = spawn(Child{args[0], std::vector<std::string>(args.begin() + 1, args.end()), {slave, slave, slave}});
    close(slave);
    std::string shown;
    char buffer[65536];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
    close(master);
    run.status = waitForExit(run.pid);
    EXPECT_EQ(run.status, 0) << shown;
    EXPECT_NE(shown.find("grade: --unsafe-no-sandbox: no sandbox (false: the sandbox failed: false ended"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find(geteuid() == 0 ? "each run as nobody (user 65534) in a folder of its own on disk" : "each run as you"),
              std::string::npos)
        << shown;
    const std::string text = readFile(out + "/grades.txt");
    EXPECT_NE(text.find("\nstudent-right     same  "), std::string::npos) << text;
    const std::string runs = runsOf(out, 2);
    const std::string nobody = geteuid() == 0 ? "65534" : std::to_string(geteuid());
    EXPECT_EQ(readFile(runs + "/02-identity.txt.err.txt"),
              "hostile: user " + nobody + ", group " + (geteuid() == 0 ? "65534" : std::to_string(getegid())) +
                  ", effective user " + nobody + "\n");
    // The set-user-ID bit gives it nothing: it runs as the run's user.
    EXPECT_NE(readFile(runs + "/03-raised.txt.err.txt").find(", effective user " + nobody + "\n"), std::string::npos)
        << readFile(runs + "/03-raised.txt.err.txt");
    EXPECT_EQ(readFile(runs + "/04-terminal.txt.err.txt"), "hostile: /dev/tty: No such device or address\n");
    EXPECT_EQ(readFile(runs + "/05-locked.txt.err.txt"), "hostile: a folder of mode 000: left\n");
    // The grader's temporary folder went, with the folder left locked.
    for (const std::string& name : namesIn(work.path)) EXPECT_EQ(name.rfind("hozzarendeles-grade-", 0), std::string::npos) << name;
    // As root, its cgroup ends a daemon with its run; elsewhere the grader
    // says that nothing does, and the daemon is ended here.
    const std::string daemonErr = runs + "/06-daemon.txt.err.txt";
    EXPECT_EQ(readFile(daemonErr), "hostile: daemon started\n");
    if (text.find("(a cgroup)") != std::string::npos) {
        EXPECT_EQ(holding(daemonErr), std::vector<std::string>{});
    } else {
        EXPECT_NE(text.find("a process that leaves its session outlives the run"), std::string::npos) << text;
        for (const std::string& pid : holding(daemonErr)) kill(std::atoi(pid.c_str()), SIGKILL);
    }
    EXPECT_EQ(cgroupsLeftBy(run.pid), std::vector<std::string>{});
}

// Without a sandbox and without root, as nobody here: a process left in the
// run's session ends with the run, and a folder it left that its user may
// not enter goes with the rest.
TEST(Grade, WithoutASandboxOrRootNothingIsLeft) {
    if (geteuid() != 0) GTEST_SKIP() << "the test runs the grader as nobody, which only root can";
    Folder work;
    mkdir((work / "bin").c_str(), 0755);
    for (const std::string& tool : {std::string(HOZZA_GRADER), std::string(HOZZA_PROGRAM), std::string(HOZZA_FA),
                                    std::string(HOZZA_STUDENT_HOSTILE)})
        ASSERT_EQ(runTool("cp", {tool, work / "bin/"}, "").status, 0);
    writeFile(work / "linger.txt", "linger\n");
    writeFile(work / "locked.txt", "locked\n");
    const Graded run = runGrader({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "env", "BWRAP=false",
                                  "TMPDIR=" + work.path, work / "bin/hozzarendeles-grade", "--out", work / "grades",
                                  "--unsafe-no-sandbox", "--processes", "10000", work / "bin/student-hostile", "--", work / "linger.txt",
                                  work / "locked.txt"},
                                 work);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string runs = runsOf(work / "grades", 1);
    EXPECT_EQ(readFile(runs + "/01-linger.txt.err.txt"), "hostile: a process left behind\n");
    EXPECT_EQ(holding(runs + "/01-linger.txt.err.txt"), std::vector<std::string>{});
    EXPECT_EQ(readFile(runs + "/02-locked.txt.err.txt"), "hostile: a folder of mode 000: left\n");
    for (const std::string& name : namesIn(work.path)) EXPECT_EQ(name.rfind("hozzarendeles-grade-", 0), std::string::npos) << name;
    // Its processes are held to --processes, counted with every other of
    // its user's (other tests' runs, here): fewer than that, then.
    writeFile(work / "processes.txt", "processes\n");
    const Graded held = runGrader({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "env", "BWRAP=false",
                                   "TMPDIR=" + work.path, work / "bin/hozzarendeles-grade", "--out", work / "held",
                                   "--unsafe-no-sandbox", "--processes", "8", work / "bin/student-hostile", "--",
                                   work / "processes.txt"},
                                  work);
    EXPECT_EQ(held.status, 0) << held.err;
    const std::string made = readFile(runsOf(work / "held", 1) + "/01-processes.txt.err.txt");
    EXPECT_EQ(made.substr(made.find(", then ")), ", then Resource temporarily unavailable\n") << made;
    EXPECT_LT(std::atoi(made.c_str() + std::string("hostile: processes: made ").size()), 8) << made;
}

// Two runs under way at once: each waits for the other's word in a folder
// they share, which only a run without a sandbox can see.
TEST(Grade, RunsGoOnSideBySide) {
    Folder work;
    writeFile(work / "a.txt", "meet " + work.path + " a b\n");
    writeFile(work / "b.txt", "meet " + work.path + " b a\n");
    std::vector<std::string> args{"env", "BWRAP=false"};
    for (const std::string& arg : grader({"--out", work / "grades", "--unsafe-no-sandbox", "--jobs", "2", "--time", "300",
                                          HOZZA_STUDENT_HOSTILE, "--", work / "a.txt", work / "b.txt"}))
        args.push_back(arg);
    const Graded run = runGrader(args, work);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(runsOf(work / "grades", 1) + "/01-a.txt.err.txt"), "hostile: met b\n");
    EXPECT_EQ(readFile(runsOf(work / "grades", 1) + "/02-b.txt.err.txt"), "hostile: met a\n");
}

// A bad argument: what was wrong, then the usage, status 2, and nothing run.
TEST(Grade, BadArgumentsAreSaid) {
    const std::string right = HOZZA_STUDENT_RIGHT;
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const Case cases[] = {
        {{"--jobs", "0", right, "--", worked}, "--jobs needs a whole number, not \"0\""},
        {{"--cpu", "1.5", right, "--", worked}, "--cpu needs a whole number of seconds, not \"1.5\""},
        {{"--memory", "-1", right, "--", worked}, "--memory needs a whole number of MB, not \"-1\""},
        {{"--time", "0", right, "--", worked}, "--time needs more than 0 seconds"},
        {{"--time", "1.", right, "--", worked}, "--time needs a number of seconds, not \"1.\""},
        {{"--box"}, "--box needs a value"},
        {{"--frobnicate", right, "--", worked}, "unknown option \"--frobnicate\""},
        {{"--", worked}, "no programs before --"},
        {{right, worked}, "no -- between the programs and the problems"},
        {{right, "--"}, "no problems after --"},
        {{worked, "--", worked}, "not an executable file: " + worked},
        {{right, "--", examples}, "not a readable file: " + examples},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{HOZZA_GRADER};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = runTool(args[0], std::vector<std::string>(args.begin() + 1, args.end()), "");
        EXPECT_EQ(run.status, 2) << c.said;
        EXPECT_EQ(run.out, "") << c.said;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "grade: " + c.said);
        EXPECT_EQ(run.err.substr(run.err.find('\n') + 1, 26), "usage: tools/grade [--out ") << c.said;
    }
    const Outcome help = runTool(HOZZA_GRADER, {"--help"}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "Grades students' own programs of the search: runs each program on each");
}

// Text a student controls, made safe by one function, then quoted for the
// format it goes into: shown on a terminal, in a spreadsheet, in a page.
TEST(GradeReport, WhatStudentsWriteIsMadeSafe) {
    struct Case {
        const char* name;
        std::string text, readable, csv, html;
    };
    const Case cases[] = {
        {"Markup", "<script>alert('x')</script> & \"q\"", "<script>alert('x')</script> & \"q\"",
         "\"<script>alert('x')</script> & \"\"q\"\"\"",
         "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;"},
        {"TerminalEscapes", "\x1b]0;owned\x07\x1b[2J\x1b[31mred\r\n", "\\x1b]0;owned\\x07\\x1b[2J\\x1b[31mred\\r\\n",
         "\"\\x1b]0;owned\\x07\\x1b[2J\\x1b[31mred\\r\\n\"", "\\x1b]0;owned\\x07\\x1b[2J\\x1b[31mred\\r\\n"},
        {"Nul", std::string("a\0b\tc", 5), "a\\x00b\\tc", "\"a\\x00b\\tc\"", "a\\x00b\\tc"},
        {"NotUtf8", "caf\xe9 \xc0\x80 \xed\xa0\x80 \xf4\x90\x80\x80 ok \xc3\xa9", "caf\\xe9 \\xc0\\x80 \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80 ok \xc3\xa9",
         "\"caf\\xe9 \\xc0\\x80 \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80 ok \xc3\xa9\"",
         "caf\\xe9 \\xc0\\x80 \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80 ok \xc3\xa9"},
        {"Reordering", "abc\xe2\x80\xae" "fed\xc2\x9b" "1m", "abc\\u202efed\\u009b1m", "\"abc\\u202efed\\u009b1m\"",
         "abc\\u202efed\\u009b1m"},
        {"Formula", "=HYPERLINK(\"http://x\",\"y\")", "=HYPERLINK(\"http://x\",\"y\")",
         "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"", "=HYPERLINK(&quot;http://x&quot;,&quot;y&quot;)"},
        {"FormulaPlus", "+1+1", "+1+1", "\"'+1+1\"", "+1+1"},
        {"FormulaMinus", "-2", "-2", "\"'-2\"", "-2"},
        {"FormulaAt", "@SUM(A1)", "@SUM(A1)", "\"'@SUM(A1)\"", "@SUM(A1)"},
        {"FormulaAfterATab", "\t=1", "\\t=1", "\"\\t=1\"", "\\t=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readable(c.text), c.readable) << c.name;
        EXPECT_EQ(csvField(c.text), c.csv) << c.name;
        EXPECT_EQ(htmlText(c.text), c.html) << c.name;
        EXPECT_EQ(readable(readable(c.text)), readable(c.text)) << c.name << ": shown twice, it stays the same";
    }
    // A line of a megabyte, shown as its first characters.
    const std::string line(1 << 20, 'x');
    EXPECT_EQ(readable(line, 200), std::string(200, 'x') + "...");
    EXPECT_EQ(readable("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9...");
    EXPECT_EQ(addressOf("runs/01-a b/02-<x>.err.txt"), "runs/01-a%20b/02-%3cx%3e.err.txt");
}

// The same through whole runs: programs named as a student may name a file,
// writing what a student may write, reach a terminal, a spreadsheet and a
// page only as text; and a name too long for a folder of its own is
// shortened for it.
TEST(GradeReport, HostileNamesAndOutputsReachNoReader) {
    SKIP_WITHOUT_SANDBOX();
    Folder work;
    const std::vector<std::string> names = {"<img src=x onerror=alert(1)>", "=2+5+cmd|' -C calc'!A0",
                                            "\x1b]0;owned\x07\x1b[2Jname\nline", "caf\xe9\xff",
                                            std::string(254, 'n')};
    std::vector<std::string> args = grader({"--out", work / "grades", "--jobs", "4"});
    for (const std::string& name : names) {
        ASSERT_EQ(runTool("cp", {HOZZA_STUDENT_HOSTILE, work / name}, "").status, 0) << name;
        args.push_back(work / name);
    }
    // What they write: markup, terminal escapes, a NUL, bytes that are not
    // UTF-8, a line of a megabyte; the last line whole, or a megabyte.
    writeFile(work / "says.txt", "says\n<script>alert(1)</script>\n\x1b]0;owned\x07\x1b[31m" + std::string("nul\0here", 8) +
                                     " \xff\xfe\n" + std::string(1 << 20, 'z') + "\n=1+1<b>\x1b[2J" + std::string(100, 'y') +
                                     "\xc3\xa9\n");
    writeFile(work / "long.txt", "says\n\xc3\xa9" + std::string(1 << 20, 'z') + "\n");
    args.insert(args.end(), {"--", work / "says.txt", work / "long.txt"});
    const Graded run = runGrader(args, work);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = readFile(work / "grades/grades.txt"), csv = readFile(work / "grades/grades.csv"),
                      page = readFile(work / "grades/grades.html");
    EXPECT_EQ(run.out, text);
    for (const auto& [format, shown] : {std::pair<std::string, std::string>{"text", text}, {"csv", csv}, {"page", page}}) {
        for (const char c : shown)
            EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << format << ": a control character " << int(c);
        EXPECT_EQ(readable(replacedAll(shown, "\n", "")), replacedAll(shown, "\n", "")) << format << ": not all text";
        std::istringstream lines(shown);
        for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 4000u) << format << ": " << line.substr(0, 80);
    }
    // The last line the program wrote, as text, its end only where it is long.
    EXPECT_NE(text.find("; its standard error ends: =1+1<b>\\x1b[2J" + std::string(100, 'y') + "\xc3\xa9\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("; its standard error ends: ..." + std::string(200, 'z') + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\\x1b]0;owned\\x07\\x1b[2Jname\\nline, says.txt: crashed"), std::string::npos) << text;
    EXPECT_NE(text.find("caf\\xe9\\xff, says.txt: crashed"), std::string::npos) << text;
    EXPECT_NE(csv.find("\n\"'=2+5+cmd|' -C calc'!A0\",\"crashed\",\"crashed\",0\n"), std::string::npos) << csv;
    // The page: a policy that lets nothing run or load but its own style,
    // and every name and output as text.
    EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'sha256-"),
              std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    // The folder of the long name, shortened, and its run there.
    EXPECT_EQ(runsOf(work / "grades", 5), work / "grades/runs/05-" + std::string(60, 'n'));
    EXPECT_TRUE(exists(runsOf(work / "grades", 5) + "/01-says.txt.err.txt"));
    EXPECT_EQ(cgroupsLeftBy(run.pid), std::vector<std::string>{});
}

// A run the grader fails is said to be the grader's fault, not the
// program's, and the others go on; the status is then 1.  The bubblewrap
// fails at its third start (the first makes sure a sandbox can be made);
// the companion fails whenever it is asked; a program's folder of runs
// cannot be made.
TEST(Grade, FailuresAreTheGradersAndTheOthersGoOn) {
    SKIP_WITHOUT_SANDBOX();
    Folder work;
    const std::string bwrap = work / "bwrap", companion = work / "companion", out = work / "grades";
    writeFile(bwrap, "#!/bin/sh\necho x >> \"" + work.path + "/starts\"\n"
                     "[ \"$(wc -l < \"" + work.path + "/starts\")\" -ne 3 ] || { echo 'bwrap: setting up: no' >&2; exit 1; }\n"
                     "exec bwrap \"$@\"\n", 0755);
    writeFile(companion, "#!/bin/sh\necho 'hozzarendeles-fa: broken' >&2\nexit 70\n", 0755);
    mkdir(out.c_str(), 0755);
    mkdir((out + "/runs").c_str(), 0755);
    writeFile(out + "/runs/03-student-loops", "in the way\n");
    std::vector<std::string> args{"env", "BWRAP=" + bwrap, HOZZA_GRADER, "--program", HOZZA_PROGRAM, "--companion",
                                  companion, "--out", out, "--jobs", "1", "--cpu", "1", HOZZA_STUDENT_RIGHT,
                                  HOZZA_STUDENT_WRONG_CUT, HOZZA_STUDENT_LOOPS, "--", worked, ties};
    const Graded run = runGrader(args, work);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string fault = "not graded    ";
    EXPECT_EQ(linesOf(run.out, "student-", " of 2"),
              "student-right       same          " + fault + "1 of 2\n"
              "student-wrong-cut   same          " + fault + "1 of 2\n"
              "student-loops       " + fault + fault + "0 of 2\n");
    EXPECT_NE(run.out.find("student-right, ties.txt: not graded: the grader's fault, not the program's: the sandbox "
                           "failed: " + bwrap + " ended with status 1, not with the program: bwrap: setting up: no\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("student-wrong-cut, ties.txt: not graded: the grader's fault, not the program's: " + companion +
                           " --compare failed (status 70: hozzarendeles-fa: broken)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("student-loops, worked.txt: not graded: the grader's fault, not the program's: cannot open "
                           "the run's files in " + out + "/runs/03-student-loops: Not a directory\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("grade: student-right, ties.txt: not graded: the grader's fault"), std::string::npos) << run.err;
    EXPECT_EQ(cgroupsLeftBy(run.pid), std::vector<std::string>{});
}

}  // namespace
