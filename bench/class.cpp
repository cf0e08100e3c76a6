// bench-class: a class under load, on loopback.  It starts hozzarendeles-class
// on a file of its own at a port the system gives, then as many students as
// asked join at once and each sends its answers, one a request, as fast as
// the class takes them (the next once the last is acknowledged), sending
// again what was not acknowledged, with the same id, as a page does.  With
// --kill the class is killed (SIGKILL) once half the answers are in and
// started again on the same file.  At the end it reads the class's log and
// says: errors, answers lost or counted twice, the round trip of an answer
// (p50, p99, the longest), and the class's peak memory (VmHWM).
//
//   bench-class CLASS-PROGRAM PROBLEM TOUR [--students N] [--answers N] [--kill]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "bench-class: " << message << "\n";
    std::exit(1);
}

// A class running: its process, the port it listens on, its code and key.
struct Running {
    pid_t pid = -1;
    int port = 0;
    std::string code, key;
};

Running startClass(const std::string& program, const std::string& dir, const std::string& problem,
                   const std::string& tour) {
    int out[2];
    if (pipe(out) != 0) fail("cannot make a pipe");
    const pid_t pid = fork();
    if (pid < 0) fail("cannot fork");
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(program.c_str(), program.c_str(), "--port", "0", "--db", "bench.sqlite", "--tour", tour.c_str(),
              problem.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    while (text.find("Ctrl-C ends the class") == std::string::npos) {
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) fail("the class did not start: " + text);
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    Running r;
    r.pid = pid;
    const std::size_t students = text.find("Students: http://127.0.0.1:");
    const std::size_t teacher = text.find("/teacher#");
    if (students == std::string::npos || teacher == std::string::npos) fail("the class printed no links: " + text);
    const std::size_t colon = students + std::strlen("Students: http://127.0.0.1:");
    r.port = std::atoi(text.c_str() + colon);
    const std::size_t slash = text.find('/', colon);
    r.code = text.substr(slash + 1, text.find('\n', slash) - slash - 1);
    r.key = text.substr(teacher + 9, 32);
    return r;
}

// The peak resident size of a process, in kB, as the kernel keeps it.
long peakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

std::string hexId(unsigned student, unsigned n, unsigned run) {
    char id[40];
    std::snprintf(id, sizeof id, "%08x%08x%08x%08x", run, student, n, 0xc1a55u);
    return id;
}

// What the students did: their answers' round trips, their errors.
struct Tally {
    std::mutex mutex;
    std::vector<double> trips;   // ms, each acknowledged request
    std::vector<double> waits;   // ms, each answer from its first try to its acknowledgement
    std::set<std::string> acknowledged;
    long errors = 0;             // a status other than 200 from a class that answered
    long unreached = 0;          // tries that did not reach a class (killed)
    long slowed = 0;             // 429
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) fail("usage: bench-class CLASS-PROGRAM PROBLEM TOUR [--students N] [--answers N] [--kill]");
    const std::string program = argv[1], problem = argv[2], tour = argv[3];
    unsigned students = 300, answers = 20;
    bool killing = false;
    for (int k = 4; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--students" && k + 1 < argc) students = static_cast<unsigned>(std::atoi(argv[++k]));
        else if (a == "--answers" && k + 1 < argc) answers = static_cast<unsigned>(std::atoi(argv[++k]));
        else if (a == "--kill") killing = true;
        else fail("unknown argument " + a);
    }
    char dirTemplate[] = "/tmp/bench-class-XXXXXX";
    const char* made = mkdtemp(dirTemplate);
    if (!made) fail("cannot make a folder");
    const std::string dir = made;
    const auto absolute = [](const std::string& p) {
        char resolved[PATH_MAX];
        return realpath(p.c_str(), resolved) ? std::string(resolved) : p;
    };
    Running server = startClass(absolute(program), dir, absolute(problem), absolute(tour));
    std::atomic<int> port{server.port};
    std::atomic<bool> down{false};
    const unsigned run = static_cast<unsigned>(Clock::now().time_since_epoch().count() & 0xffffffff);

    Tally tally;
    std::atomic<long> done{0};
    std::atomic<unsigned> joined{0};
    const auto began = Clock::now();
    std::vector<std::thread> threads;
    for (unsigned s = 0; s < students; ++s) {
        threads.emplace_back([&, s] {
            // Joins, trying again while the class is not reached.
            std::string token;
            while (token.empty()) {
                httplib::Client client("127.0.0.1", port);
                client.set_connection_timeout(10);
                client.set_read_timeout(30);
                auto res = client.Post("/api/join",
                                       "{\"code\":\"" + server.code + "\",\"name\":\"student " + std::to_string(s + 1) + "\"}",
                                       "application/json");
                if (res && res->status == 200) {
                    const std::size_t at = res->body.find("\"token\":\"") + 9;
                    token = res->body.substr(at, res->body.find('"', at) - at);
                } else if (res) {
                    std::lock_guard<std::mutex> lock(tally.mutex);
                    ++tally.errors;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                } else {
                    std::lock_guard<std::mutex> lock(tally.mutex);
                    ++tally.unreached;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            ++joined;
            while (joined < students) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (unsigned n = 0; n < answers; ++n) {
                const std::string id = hexId(s, n, run);
                const std::string body = "{\"answers\":[{\"id\":\"" + id +
                                         "\",\"kind\":\"exercise\",\"key\":\"rows@8\",\"given\":\"takes\",\"words\":\"It "
                                         "takes the column.\",\"correct\":true,\"line\":8,\"made\":" +
                                         std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::system_clock::now().time_since_epoch())
                                                            .count()) +
                                         "}]}";
                const auto first = Clock::now();
                for (;;) {
                    httplib::Client client("127.0.0.1", port);
                    client.set_connection_timeout(10);
                    client.set_read_timeout(30);
                    const auto sent = Clock::now();
                    auto res = client.Post("/api/answers", {{"Authorization", "Bearer " + token}}, body, "application/json");
                    const auto back = Clock::now();
                    const bool acknowledged = res && res->status == 200 && res->body.find(id) != std::string::npos;
                    {
                        std::lock_guard<std::mutex> lock(tally.mutex);
                        if (acknowledged) {
                            tally.trips.push_back(std::chrono::duration<double, std::milli>(back - sent).count());
                            tally.waits.push_back(std::chrono::duration<double, std::milli>(back - first).count());
                            tally.acknowledged.insert(id);
                        } else if (res && res->status == 429) {
                            ++tally.slowed;
                        } else if (res) {
                            ++tally.errors;
                        } else {
                            ++tally.unreached;
                        }
                    }
                    if (acknowledged) break;
                    // Sent again as a page does: at once where the class was
                    // not reached (it is being started again), later where
                    // it answered otherwise.
                    std::this_thread::sleep_for(std::chrono::milliseconds(res ? 200 : 20));
                }
                ++done;
            }
        });
    }
    long peakBefore = 0;
    double downMs = 0;
    if (killing) {
        while (done < static_cast<long>(students * answers) / 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
        peakBefore = peakKb(server.pid);
        const auto killed = Clock::now();
        down = true;
        kill(server.pid, SIGKILL);
        waitpid(server.pid, nullptr, 0);
        server = startClass(absolute(program), dir, absolute(problem), absolute(tour));
        port = server.port;
        down = false;
        downMs = std::chrono::duration<double, std::milli>(Clock::now() - killed).count();
    }
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    const long peak = std::max(peakBefore, peakKb(server.pid));

    // The class's own count: every answer once.
    httplib::Client teacher("127.0.0.1", port);
    teacher.set_read_timeout(60);
    auto log = teacher.Get("/api/teacher/log.jsonl", {{"Authorization", "Bearer " + server.key}});
    if (!log || log->status != 200) fail("cannot read the class's log");
    std::multiset<std::string> kept;
    std::istringstream lines(log->body);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"event\":\"answer\"") == std::string::npos) continue;
        const std::size_t at = line.find("\"id\":\"") + 6;
        kept.insert(line.substr(at, 32));
    }
    long lost = 0, twice = 0;
    for (const std::string& id : tally.acknowledged)
        if (kept.count(id) == 0) ++lost;
    for (const std::string& id : std::set<std::string>(kept.begin(), kept.end()))
        if (kept.count(id) > 1) ++twice;
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);

    const auto percentile = [](std::vector<double> v, double p) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
    };
    const long total = static_cast<long>(students) * answers;
    std::printf("%u students, %u answers each%s: %ld answers in %.2f s (%.0f a second)\n", students, answers,
                killing ? ", the class killed and started again once" : "", total, seconds,
                static_cast<double>(total) / seconds);
    std::printf("errors %ld, slowed %ld, tries that found no class %ld; kept %zu, lost %ld, counted twice %ld\n",
                tally.errors, tally.slowed, tally.unreached, kept.size(), lost, twice);
    std::printf("round trip of an answer: p50 %.2f ms, p99 %.2f ms, longest %.2f ms\n", percentile(tally.trips, 0.5),
                percentile(tally.trips, 0.99), percentile(tally.trips, 1.0));
    if (killing)
        std::printf("from an answer's first try to its acknowledgement: p50 %.2f ms, p99 %.2f ms, longest %.2f ms; "
                    "the class down %.0f ms\n",
                    percentile(tally.waits, 0.5), percentile(tally.waits, 0.99), percentile(tally.waits, 1.0), downMs);
    std::printf("the class's peak memory: %.1f MB\n", static_cast<double>(peak) / 1024);
    return lost == 0 && twice == 0 && static_cast<long>(kept.size()) == total && tally.errors == 0 ? 0 : 1;
}
