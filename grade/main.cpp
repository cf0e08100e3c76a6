// hozzarendeles-grade, which tools/grade runs: grades students' own
// programs of the search.  Each program runs on each problem in a sandbox of
// its own (sandbox.hpp), side by side, --jobs at a time; each run is held to
// the search's own run of the problem (judge.hpp); the table of verdicts
// goes to standard output and, with what each run wrote, to the folder of
// --out (report.hpp).  The options are options.cpp's.
//
// A run that the grader fails (the sandbox, the folder of its outputs, the
// companion, a clean-up) is said as the grader's fault, never the
// program's, and the others go on; the status is then 1.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "files.hpp"
#include "judge.hpp"
#include "options.hpp"
#include "report.hpp"
#include "sandbox.hpp"

namespace {

bool writeAll(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return !file.fail();
}

// A tool: the path given, else the one beside this grader (a build, an
// install), else the one on PATH.
std::string findTool(const std::string& given, const std::string& name, const std::string& option) {
    if (!given.empty()) {
        if (access(given.c_str(), X_OK) != 0) usage("no " + name + " at " + given);
        return given;
    }
    char self[PATH_MAX];
    const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
    if (size > 0) {
        std::string beside(self, static_cast<std::size_t>(size));
        beside = beside.substr(0, beside.rfind('/') + 1) + name;
        if (access(beside.c_str(), X_OK) == 0) return beside;
    }
    const std::string found = onPath(name);
    if (found.empty()) usage("no " + name + ": build it (cmake --build build) or give --" + option);
    return found;
}

// The names of the table: a file's name, or its path where two share one.
std::vector<std::string> labels(const std::vector<std::string>& paths) {
    const auto base = [](const std::string& p) { return p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1); };
    std::vector<std::string> names;
    for (const std::string& p : paths) {
        int sharing = 0;
        for (const std::string& q : paths) sharing += base(q) == base(p);
        names.push_back(sharing == 1 ? base(p) : p);
    }
    return names;
}

// A name for a file or folder of runs/: its number first, so that none is
// another's, then the name with every byte but letters, digits and - . _
// as _, shortened: no name a student chose makes a path too long or
// leaves runs/.
std::string fileName(std::size_t number, const std::string& name) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%02zu-", number);
    std::string safe = prefix;
    for (unsigned char c : name.substr(0, 60)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_';
        safe += plain ? static_cast<char>(c) : '_';
    }
    return safe;
}

// SIGINT, SIGTERM and SIGHUP, held in every thread and taken by the main
// one, which then ends every run: stop becomes readable.
struct Stopper {
    int signals = -1;
    int stop = -1;
    std::atomic<int> signal{0};
    bool stopped() const { return signal.load() != 0; }
};

// Runs work(i, slot) for each i below count, jobs at a time, each worker
// its slot; a signal meanwhile stops the runs under way, and those not yet
// begun see stopped().
void inParallel(std::size_t count, int jobs, Stopper& stopper, const std::function<void(std::size_t, int)>& work) {
    const int workers = static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(jobs)));
    std::atomic<std::size_t> next{0};
    const int done = eventfd(0, EFD_CLOEXEC);
    std::vector<std::thread> threads;
    for (int slot = 0; slot < workers; ++slot)
        threads.emplace_back([&, slot]() {
            for (std::size_t i; (i = next++) < count;) work(i, slot);
            eventfd_write(done, 1);
        });
    for (int finished = 0; finished < workers;) {
        pollfd waits[2] = {{stopper.signals, POLLIN, 0}, {done, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) continue;
        signalfd_siginfo info{};
        if ((waits[0].revents & POLLIN) && read(stopper.signals, &info, sizeof info) == sizeof info &&
            stopper.signal == 0) {
            stopper.signal = static_cast<int>(info.ssi_signo);
            eventfd_write(stopper.stop, 1);
        }
        eventfd_t value = 0;
        if ((waits[1].revents & POLLIN) && eventfd_read(done, &value) == 0) finished += static_cast<int>(value);
    }
    for (std::thread& t : threads) t.join();
    close(done);
}

int cores() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
}

// The grader's temporary folder, removed with what it holds at the end; a
// removal that fails is said.
bool removeWork(const std::string& path) {
    const std::string failed = removeAll(path);
    if (failed.empty()) return true;
    say("cannot remove the temporary folder " + path + ": " + failed);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a reader of the table that goes away is an error to see, after the clean-up
    Options options = parse(argc, argv);
    Limits& limits = options.limits;
    const std::string program = findTool(options.program, "hozzarendeles", "program");
    const std::string companion = findTool(options.companion, "hozzarendeles-fa", "companion");
    const int jobs = options.jobs > 0 ? options.jobs : cores();
    std::vector<std::string> programBytes;
    for (const std::string& p : options.programs) {
        bool read = false;
        programBytes.push_back(readText(p, &read));
        if (!read) usage("cannot read " + p + ": " + errorText());
    }

    // Signals are taken by the main thread alone from here: every thread
    // and child started later has them held (children let them go).
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    Stopper stopper;
    stopper.signals = signalfd(-1, &stops, SFD_CLOEXEC);
    stopper.stop = eventfd(0, EFD_CLOEXEC);

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/hozzarendeles-grade-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        say("cannot make a temporary folder " + pattern + ": " + errorText());
        return 1;
    }
    const std::string work = pattern;
    // Others may pass through it (nobody, to its own files) but not list it.
    chmod(work.c_str(), 0711);
    int status = 0;
    {
        const char* named = std::getenv("BWRAP");
        const std::string bwrap = named != nullptr && *named != '\0' ? named : "bwrap";
        auto containment = std::make_unique<Containment>(limits, true, bwrap, work);
        const std::string why = containment->probe();
        if (!why.empty()) {
            const std::string flat = readable(why);
            if (!options.unsafe) {
                say("cannot make a sandbox with " + bwrap + " (" + flat + "): nothing was run");
                say("install bubblewrap (apt-get install bubblewrap) on a system with user namespaces, or give "
                    "--unsafe-no-sandbox to run the programs with the limits alone, able to read and write what " +
                    std::string(geteuid() == 0 ? "nobody" : "you") + " can and to use the network");
                removeWork(work);
                return 2;
            }
            containment.reset();  // its cgroups go before the next one's come
            containment = std::make_unique<Containment>(limits, false, bwrap, work);
            const std::string unsafeWhy = containment->probe();
            if (!unsafeWhy.empty()) {
                say("cannot run a program even without a sandbox (" + unsafeWhy + "): nothing was run");
                removeWork(work);
                return 2;
            }
            say("--unsafe-no-sandbox: no sandbox (" + bwrap + ": " + flat + "): " + containment->containmentText());
        }
        if (!containment->cgroups()) say(containment->memoryText());

        Report report;
        report.programs = labels(options.programs);
        report.problems = labels(options.problems);
        report.problemPaths = options.problems;
        report.limits = std::to_string(limits.cpu) + " s of CPU (" + seconds(limits.time) + " s in all), " +
                        std::to_string(limits.memory) + " MB of memory, " + std::to_string(limits.output) +
                        " MB of output, " + std::to_string(limits.processes) + " processes, a box of " +
                        std::to_string(limits.box) + " MB and " + std::to_string(limits.files) + " files";
        report.containment = std::to_string(jobs) + " at a time, " + containment->containmentText();
        report.memory = containment->memoryText();
        const std::size_t problems = options.problems.size();
        report.cells.assign(options.programs.size(), std::vector<Cell>(problems));

        // Each problem copied where nobody may read it (through
        // /dev/stdin too), and the search's own run of it.
        std::vector<Reference> references(problems);
        std::vector<std::string> inputs(problems);
        const long long bytes = limits.output * 1024 * 1024;
        for (std::size_t q = 0; q < problems; ++q) {
            bool read = false;
            const std::string text = readText(options.problems[q], &read);
            inputs[q] = work + "/problem-" + std::to_string(q);
            if (!read || !writeAll(inputs[q], text) || chmod(inputs[q].c_str(), 0644) != 0) {
                references[q] = {"", "", 0, false, "cannot copy it into " + work + ": " + errorText()};
                continue;
            }
            references[q].out = work + "/search-" + std::to_string(q) + ".out";
            references[q].err = work + "/search-" + std::to_string(q) + ".err";
        }
        inParallel(problems, jobs, stopper, [&](std::size_t q, int) {
            Reference& reference = references[q];
            if (!reference.graded) return;
            Plan plan;
            plan.argv = {program};
            plan.env = {"PATH=/usr/bin:/bin"};
            plan.limits = {{RLIMIT_FSIZE, static_cast<rlim_t>(bytes)}};
            const int in = open(inputs[q].c_str(), O_RDONLY | O_CLOEXEC);
            const int out = open(reference.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int err = open(reference.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            plan.standard = {in, out, err};
            const Ended ended = in >= 0 && out >= 0 && err >= 0 ? runPlan(plan, limits.time, stopper.stop)
                                                                  : Ended{-1, false, false, "cannot open its files: " + errorText()};
            for (int fd : {in, out, err})
                if (fd >= 0) close(fd);
            reference.status = ended.status;
            if (!ended.failure.empty()) reference = {"", "", 0, false, "the search could not be run: " + ended.failure};
            else if (ended.stopped) reference = {"", "", 0, false, "the grading was stopped before the search ended"};
            else if (ended.timedOut) reference = {"", "", 0, false, "the search itself runs past " + seconds(limits.time) + " s"};
            else if (ended.status == 128 + SIGXFSZ)
                reference = {"", "", 0, false, "the search's own trace is longer than " + std::to_string(limits.output) + " MB"};
        });
        for (std::size_t q = 0; q < problems; ++q)
            if (!references[q].graded) {
                say(options.problems[q] + ": not graded: " + references[q].why);
                status = 1;
            }

        // The folder of each program's runs.
        const std::string runs = options.out + "/runs";
        for (const std::string& folder : {options.out, runs})
            if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
                say("cannot make " + folder + ": " + errorText() + ": nothing was run");
                containment.reset();
                removeWork(work);
                return 1;
            }
        std::vector<std::string> folders(options.programs.size()), folderFaults(options.programs.size());
        for (std::size_t p = 0; p < options.programs.size(); ++p) {
            folders[p] = "runs/" + fileName(p + 1, report.programs[p]);
            const std::string path = options.out + "/" + folders[p];
            if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) folderFaults[p] = "cannot make " + path + ": " + errorText();
        }

        const bool root = geteuid() == 0;
        const std::size_t count = options.programs.size() * problems;
        inParallel(count, jobs, stopper, [&](std::size_t i, int slot) {
            const std::size_t p = i / problems, q = i % problems;
            Cell& cell = report.cells[p][q];
            const Reference& reference = references[q];
            if (!reference.graded) {
                cell = {"not graded", reference.why, "", ""};
                return;
            }
            if (!folderFaults[p].empty()) {
                cell = {"not graded", "the grader's fault, not the program's: " + folderFaults[p], "", ""};
                return;
            }
            if (stopper.stopped()) {
                cell = {"not graded", "the grading was stopped before this run began", "", ""};
                return;
            }
            if (programBytes[p].size() > static_cast<std::size_t>(limits.box) * 1024 * 1024) {
                cell = {"not graded", "the program is larger than its box (" + std::to_string(limits.box) + " MB: see --box)", "", ""};
                return;
            }
            const std::string name = folders[p] + "/" + fileName(q + 1, report.problems[q]);
            cell.out = name + ".out.txt";
            cell.err = name + ".err.txt";
            const std::string outPath = options.out + "/" + cell.out, errPath = options.out + "/" + cell.err;
            const int in = open(inputs[q].c_str(), O_RDONLY | O_CLOEXEC);
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            RunEnd end;
            if (in < 0 || out < 0 || err < 0) {
                end.fault = "cannot open the run's files in " + options.out + "/" + folders[p] + ": " + errorText();
            } else {
                // The run's own outputs, which it may open again as
                // /dev/stdout and /dev/stderr, are its user's while it runs.
                if (root && (fchown(out, 65534, 65534) != 0 || fchown(err, 65534, 65534) != 0))
                    end.fault = "cannot give the run's files to nobody: " + errorText();
                if (end.fault.empty())
                    end = containment->run(programBytes[p], in, out, err, slot, stopper.stop, static_cast<int>(i) + 1);
                if (root && (fchown(out, 0, 0) != 0 || fchown(err, 0, 0) != 0) && end.fault.empty())
                    end.fault = "cannot take back the run's files: " + errorText();
            }
            for (int fd : {in, out, err})
                if (fd >= 0) close(fd);
            const Verdict verdict = judge(end, outPath, errPath, reference, limits, companion,
                                          work + "/compare-" + std::to_string(slot), stopper.stop);
            cell.verdict = verdict.word;
            cell.detail = verdict.detail;
            if (in < 0 || out < 0 || err < 0) cell.out = cell.err = "";
        });
        for (std::size_t p = 0; p < report.programs.size(); ++p)
            for (std::size_t q = 0; q < problems; ++q)
                if (report.cells[p][q].verdict == "not graded") {
                    status = 1;
                    if (references[q].graded)
                        say(report.programs[p] + ", " + report.problems[q] + ": not graded: " + report.cells[p][q].detail);
                }

        const std::string text = textReport(report);
        for (const auto& [file, content] : {std::pair<std::string, std::string>{"grades.txt", text},
                                            {"grades.csv", csvReport(report)},
                                            {"grades.html", htmlReport(report)}})
            if (!writeAll(options.out + "/" + file, content)) {
                say("cannot write " + options.out + "/" + file + ": " + errorText());
                status = 1;
            }
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            if (errno != EPIPE) say(std::string("cannot write standard output: ") + errorText());
            status = 1;
        }
    }
    if (!removeWork(work)) status = 1;
    if (stopper.stopped()) {
        say("stopped by " + signalName(stopper.signal) + ": the runs under way were ended");
        return 128 + stopper.signal;
    }
    return status;
}
