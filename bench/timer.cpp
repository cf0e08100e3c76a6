// Times the result-only run of a program with no shell in between: each run
// is spawned directly, standard input from a file, standard output and
// standard error on /dev/null, and timed from spawn to exit.  The problem's
// runs alternate with a trivial problem's, so that both see the same machine.
//
//   bench-timer PROGRAM PROBLEM TRIVIAL RUNS
//
// Writes the median of the problem's runs and of the trivial problem's, in
// milliseconds, on one line.  Exit status 1 when a run fails.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs program once on input; returns its time in milliseconds, or a
// negative number when it could not be run or did not exit with status 0.
double timeOnce(const char* program, const char* input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::atoi(argv[4]) < 1) {
        std::fputs("usage: bench-timer PROGRAM PROBLEM TRIVIAL RUNS\n", stderr);
        return 2;
    }
    const int runs = std::atoi(argv[4]);
    std::vector<double> problem, trivial;
    // Two runs of each first, not counted, to warm the caches.
    for (int n = -2; n < runs; ++n) {
        const double p = timeOnce(argv[1], argv[2]);
        const double t = timeOnce(argv[1], argv[3]);
        if (p < 0 || t < 0) {
            std::fprintf(stderr, "bench-timer: %s failed on %s or %s\n", argv[1], argv[2], argv[3]);
            return 1;
        }
        if (n < 0) continue;
        problem.push_back(p);
        trivial.push_back(t);
    }
    std::printf("%.3f %.3f\n", median(problem), median(trivial));
    return 0;
}
